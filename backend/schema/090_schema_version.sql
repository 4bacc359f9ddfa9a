-- The version of this schema, so that a client can tell at start whether the server has what it needs
-- before it queues writes the server would refuse. Every later migration that a client depends on
-- ends by replacing this function with its own, higher number (the number of its file).
CREATE OR REPLACE FUNCTION public.schema_version() RETURNS integer
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT 90
$$;
REVOKE ALL ON FUNCTION public.schema_version() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.schema_version() TO anon, authenticated, service_role;
