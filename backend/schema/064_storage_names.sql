-- Object names belong to the company that uploaded them: a name is unique within a bucket and a company,
-- not across companies, so an upload never collides with (and so never learns of) another company's
-- object. A public address names only the bucket and the object; when two companies hold the same name
-- (object names are fresh random ids, so only on purpose) the address keeps serving the object that was
-- there first, and a later upload under that name cannot take it over.

ALTER TABLE storage.objects DROP CONSTRAINT IF EXISTS objects_bucket_id_name_key;
ALTER TABLE storage.objects ADD CONSTRAINT objects_company_name_key
    UNIQUE NULLS NOT DISTINCT (bucket_id, owner_company, name);
CREATE INDEX IF NOT EXISTS objects_bucket_name ON storage.objects (bucket_id, name, created_at);

CREATE OR REPLACE FUNCTION storage.public_object(bucket text, object_name text)
    RETURNS TABLE (id uuid, content_type text, cache_control text)
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT o.id, o.content_type, o.cache_control
      FROM storage.objects o JOIN storage.buckets b ON b.id = o.bucket_id
     WHERE b.public AND o.bucket_id = bucket AND o.name = object_name
     ORDER BY o.created_at, o.id
     LIMIT 1
$$;
