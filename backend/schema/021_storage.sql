-- Storage: buckets and the objects in them. The bytes live in the server's data folder under a name the
-- server makes (the object's id), so an object name never becomes a path. Uploads run under the
-- request's role, and row-level security decides who may add or replace objects.

CREATE SCHEMA IF NOT EXISTS storage;
GRANT USAGE ON SCHEMA storage TO anon, authenticated, service_role;

CREATE TABLE IF NOT EXISTS storage.buckets (
    id text PRIMARY KEY,
    public boolean NOT NULL DEFAULT false,
    created_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE IF NOT EXISTS storage.objects (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    bucket_id text NOT NULL REFERENCES storage.buckets (id),
    name text NOT NULL,
    content_type text NOT NULL,
    cache_control text,
    size bigint NOT NULL,
    owner_company text DEFAULT auth.company_id(),
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    UNIQUE (bucket_id, name)
);

INSERT INTO storage.buckets (id, public) VALUES ('product_images', true), ('images', true)
    ON CONFLICT (id) DO NOTHING;

REVOKE ALL ON storage.buckets, storage.objects FROM PUBLIC, anon;
GRANT SELECT ON storage.buckets TO authenticated, service_role;
GRANT SELECT, INSERT, UPDATE ON storage.objects TO authenticated, service_role;

ALTER TABLE storage.objects ENABLE ROW LEVEL SECURITY;
ALTER TABLE storage.objects FORCE ROW LEVEL SECURITY;
ALTER TABLE storage.buckets ENABLE ROW LEVEL SECURITY;
ALTER TABLE storage.buckets FORCE ROW LEVEL SECURITY;

CREATE POLICY signed_in_read ON storage.buckets FOR SELECT TO authenticated USING (true);

-- A signed-in company adds objects in its own name and may replace only its own.
CREATE POLICY company_insert ON storage.objects FOR INSERT TO authenticated
    WITH CHECK (owner_company = auth.company_id());
CREATE POLICY company_read ON storage.objects FOR SELECT TO authenticated
    USING (owner_company = auth.company_id());
CREATE POLICY company_update ON storage.objects FOR UPDATE TO authenticated
    USING (owner_company = auth.company_id()) WITH CHECK (owner_company = auth.company_id());

-- Public buckets are readable by anyone holding the address; only this lookup reaches past the policies.
CREATE OR REPLACE FUNCTION storage.public_object(bucket text, object_name text)
    RETURNS TABLE (id uuid, content_type text, cache_control text)
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT o.id, o.content_type, o.cache_control
      FROM storage.objects o JOIN storage.buckets b ON b.id = o.bucket_id
     WHERE b.public AND o.bucket_id = bucket AND o.name = object_name
$$;
REVOKE ALL ON FUNCTION storage.public_object(text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION storage.public_object(text, text) TO anon, authenticated, service_role;

CREATE OR REPLACE FUNCTION storage.bucket_exists(bucket text) RETURNS boolean
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT EXISTS (SELECT 1 FROM storage.buckets b WHERE b.id = bucket)
$$;
REVOKE ALL ON FUNCTION storage.bucket_exists(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION storage.bucket_exists(text) TO anon, authenticated, service_role;
