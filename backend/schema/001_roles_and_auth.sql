-- Database roles as the hosted backend has them, and the auth helpers the policies read.
-- The REST server logs in as `authenticator` and switches to one of the three API roles per request.

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'anon') THEN
        CREATE ROLE anon NOLOGIN NOINHERIT;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'authenticated') THEN
        CREATE ROLE authenticated NOLOGIN NOINHERIT;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'service_role') THEN
        CREATE ROLE service_role NOLOGIN NOINHERIT BYPASSRLS;
    END IF;
    -- No password here: the cluster's own authentication decides who may log in as it.
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'authenticator') THEN
        CREATE ROLE authenticator LOGIN NOINHERIT;
    END IF;
END
$$;

GRANT anon, authenticated, service_role TO authenticator;

CREATE SCHEMA IF NOT EXISTS auth;
-- Extensions live outside public so the REST server does not offer their functions.
CREATE SCHEMA IF NOT EXISTS extensions;
CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA extensions;
GRANT USAGE ON SCHEMA auth TO anon, authenticated, service_role;

-- The claims of the request's token, as the REST server sets them for the transaction.
CREATE OR REPLACE FUNCTION auth.jwt() RETURNS jsonb
    LANGUAGE sql STABLE
AS $$
    SELECT coalesce(nullif(current_setting('request.jwt.claims', true), ''), '{}')::jsonb
$$;

CREATE OR REPLACE FUNCTION auth.role() RETURNS text
    LANGUAGE sql STABLE
AS $$
    SELECT auth.jwt() ->> 'role'
$$;

-- The company the token belongs to; every row-level policy compares against it.
CREATE OR REPLACE FUNCTION auth.company_id() RETURNS text
    LANGUAGE sql STABLE
AS $$
    SELECT auth.jwt() ->> 'company_id'
$$;

GRANT EXECUTE ON FUNCTION auth.jwt(), auth.role(), auth.company_id() TO anon, authenticated, service_role;

GRANT USAGE ON SCHEMA public TO anon, authenticated, service_role;
-- Functions are not callable by everyone by default (the default of PUBLIC is global, so it is revoked
-- globally); signed-in roles may call what is created in public, and a function for anon grants it itself.
ALTER DEFAULT PRIVILEGES REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC;
ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT EXECUTE ON FUNCTIONS TO authenticated, service_role;
-- Tables: the signed-in roles get the privileges and row-level security narrows them; anon gets none.
ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO authenticated, service_role;
