-- Logins stay unique across all companies, so that a login alone says whose it is at sign-in and no
-- device has to name its company. A save that would take a login another company uses is refused with
-- exactly the answer of any save that row security refuses (403, 42501), so the answer does not tell a
-- company that another one has this login. Inside the own company a taken login is still a duplicate
-- (409, 23505): the company sees its own logins anyway.

CREATE FUNCTION velkaro_private.refuse_foreign_login() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
BEGIN
    IF coalesce(NEW.pin_code, '') = '' THEN
        RETURN NEW;
    END IF;
    -- Saves of one login wait for each other, so that of two companies saving it at once the second
    -- sees the first one's row here, rather than meeting the unique index that would name the login.
    PERFORM pg_advisory_xact_lock(hashtextextended('employee login ' || NEW.pin_code, 0));
    IF EXISTS (
        SELECT 1 FROM public.employees e
        WHERE e.pin_code = NEW.pin_code AND e.company_id IS DISTINCT FROM NEW.company_id AND e.id <> NEW.id) THEN
        RAISE insufficient_privilege USING
            MESSAGE = 'new row violates row-level security policy for table "employees"';
    END IF;
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION velkaro_private.refuse_foreign_login() FROM PUBLIC;

CREATE TRIGGER foreign_login BEFORE INSERT OR UPDATE OF pin_code, company_id ON public.employees
    FOR EACH ROW EXECUTE FUNCTION velkaro_private.refuse_foreign_login();
