-- Customers' orders of a company's services, written by the marketplace platform (with the service
-- role) and worked through by the company: a request is read with its service's name embedded, and the
-- company moves it on (status), completes it (completed_at, final price, notes). Reading and changing
-- stay inside the company's own rows; an employee changes a request only with the services permission,
-- and only those columns. The platform's own columns are left to it.

CREATE TABLE public.service_requests (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    company_id text NOT NULL,
    service_id text NOT NULL REFERENCES public.services (id),
    customer_name text,
    customer_phone text,
    address text,
    description text,
    status text NOT NULL DEFAULT 'pending',
    price_final double precision,
    notes text,
    created_at text,
    completed_at text,
    updated_at text
);

CREATE INDEX ON public.service_requests (company_id, created_at);
CREATE INDEX ON public.service_requests (service_id);

GRANT SELECT, INSERT, UPDATE, DELETE ON public.service_requests TO authenticated, service_role;
REVOKE ALL ON public.service_requests FROM anon;

ALTER TABLE public.service_requests ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.service_requests FORCE ROW LEVEL SECURITY;
CREATE POLICY company_rows ON public.service_requests FOR ALL TO authenticated
    USING (company_id = auth.company_id()) WITH CHECK (company_id = auth.company_id());

-- A session with a role changes a request only with the services permission, and only how it goes;
-- new requests come from the platform.
INSERT INTO velkaro_private.table_rights (table_name, operation, permissions, columns) VALUES
    ('service_requests', 'UPDATE', '{services}', '{status,completed_at,price_final,notes,updated_at}');

CREATE TRIGGER check_rights BEFORE INSERT OR UPDATE OR DELETE ON public.service_requests
    FOR EACH ROW EXECUTE FUNCTION velkaro_private.check_rights();
