-- The program's releases, one row per build and platform, kept by their publisher with the service
-- role. Every signed-in session reads them to find a newer build; none of the app's roles writes them.
-- A release is offered only with `sha256`, `size_bytes` and `signature`: an Ed25519 signature (base64)
-- of its manifest, made with the release key whose public half the program is configured with:
--   velkaro-release 1\nplatform=<platform>\nbuild_number=<n>\nversion=<v>\nsha256=<hex>\nsize_bytes=<n>\n

CREATE TABLE public.app_versions (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    platform text NOT NULL,
    build_number bigint,
    version text,
    download_url text,
    release_notes text,
    force_update boolean NOT NULL DEFAULT false,
    sha256 text CHECK (sha256 ~ '^[0-9a-f]{64}$'),
    size_bytes bigint CHECK (size_bytes > 0),
    signature text,
    created_at timestamptz NOT NULL DEFAULT now(),
    UNIQUE (platform, build_number)
);

CREATE INDEX ON public.app_versions (platform, build_number DESC NULLS LAST);

REVOKE ALL ON public.app_versions FROM PUBLIC, anon, authenticated;
GRANT SELECT ON public.app_versions TO authenticated;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.app_versions TO service_role;

ALTER TABLE public.app_versions ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.app_versions FORCE ROW LEVEL SECURITY;
CREATE POLICY signed_in_reads ON public.app_versions FOR SELECT TO authenticated USING (true);
