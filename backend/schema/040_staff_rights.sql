-- Who may hand out access. A session has full access when it is the owner's or an employee's without
-- a role; any other employee holds only his role's permissions and may not give anybody (himself
-- included) more: not by giving an employee full access or a role with a permission he lacks, not by
-- switching such an employee back on, not by writing a role that holds (or would hold) more, and not by
-- setting or removing the PIN of such a role. The service role and direct connections are not limited.
--
-- Also: whether a role has a PIN, for the role editor, which never sees the PIN itself.

-- The permissions of the calling session; null means full access.
CREATE FUNCTION velkaro_private.caller_permissions() RETURNS text[]
    LANGUAGE plpgsql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_company text := auth.company_id();
    v_subject text := auth.jwt() ->> 'employee_id';
    v_employee public.employees;
    v_permissions text[];
BEGIN
    IF auth.role() IS DISTINCT FROM 'authenticated' THEN
        RETURN NULL;
    END IF;
    IF v_company IS NULL OR v_subject IS NULL THEN
        RETURN '{}';
    END IF;
    IF v_subject = 'owner-' || v_company THEN
        RETURN NULL;
    END IF;
    SELECT * INTO v_employee FROM public.employees e
    WHERE e.id = v_subject AND e.company_id = v_company AND e.is_active;
    IF v_employee.id IS NULL THEN
        RETURN '{}';
    END IF;
    IF v_employee.role_id IS NULL THEN
        RETURN NULL;
    END IF;
    SELECT r.permissions INTO v_permissions FROM public.roles r WHERE r.id = v_employee.role_id;
    RETURN coalesce(v_permissions, '{}');
END
$$;

-- Whether the caller may give out the permissions of a role (none: full access).
CREATE FUNCTION velkaro_private.may_grant(p_permissions text[], p_full boolean) RETURNS boolean
    LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v_caller text[] := velkaro_private.caller_permissions();
BEGIN
    IF v_caller IS NULL THEN
        RETURN true;
    END IF;
    IF p_full THEN
        RETURN false;
    END IF;
    RETURN coalesce(p_permissions, '{}') <@ v_caller;
END
$$;

CREATE FUNCTION velkaro_private.check_employee_grant() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_permissions text[];
BEGIN
    -- A write that keeps the role and does not switch the employee back on grants nothing.
    IF TG_OP = 'UPDATE' AND NEW.role_id IS NOT DISTINCT FROM OLD.role_id
       AND NOT (NEW.is_active AND NOT coalesce(OLD.is_active, false)) THEN
        RETURN NEW;
    END IF;
    IF NEW.role_id IS NOT NULL THEN
        SELECT r.permissions INTO v_permissions FROM public.roles r WHERE r.id = NEW.role_id;
    END IF;
    IF NOT velkaro_private.may_grant(v_permissions, NEW.role_id IS NULL) THEN
        RAISE EXCEPTION 'full access is needed to grant this access' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;

CREATE TRIGGER check_grant BEFORE INSERT OR UPDATE ON public.employees
    FOR EACH ROW EXECUTE FUNCTION velkaro_private.check_employee_grant();

-- Runs before divert_pin (triggers fire in name order), so a refused role leaves its PIN untouched.
CREATE FUNCTION velkaro_private.check_role_grant() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
BEGIN
    IF NOT velkaro_private.may_grant(NEW.permissions, false)
       OR (TG_OP = 'UPDATE' AND NOT velkaro_private.may_grant(OLD.permissions, false)) THEN
        RAISE EXCEPTION 'full access is needed to grant this access' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;

CREATE TRIGGER check_grant BEFORE INSERT OR UPDATE ON public.roles
    FOR EACH ROW EXECUTE FUNCTION velkaro_private.check_role_grant();

-- A role's PIN opens its permissions to whoever knows an employee's login. A role that no longer exists
-- (its PIN is being forgotten) or does not exist yet (checked by the trigger above) passes.
CREATE FUNCTION velkaro_private.check_pin_grant() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_role public.roles;
BEGIN
    SELECT * INTO v_role FROM public.roles r
    WHERE r.id = CASE WHEN TG_OP = 'DELETE' THEN OLD.role_id ELSE NEW.role_id END;
    IF v_role.id IS NOT NULL AND NOT velkaro_private.may_grant(v_role.permissions, false) THEN
        RAISE EXCEPTION 'full access is needed to grant this access' USING ERRCODE = '42501';
    END IF;
    IF TG_OP = 'DELETE' THEN
        RETURN OLD;
    END IF;
    RETURN NEW;
END
$$;

CREATE TRIGGER check_grant BEFORE INSERT OR UPDATE OR DELETE ON velkaro_private.role_pins
    FOR EACH ROW EXECUTE FUNCTION velkaro_private.check_pin_grant();

-- Whether a role of the caller's company has a PIN.
CREATE FUNCTION public.role_has_pin(p_role_id text) RETURNS boolean
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
    SELECT EXISTS (SELECT 1 FROM velkaro_private.role_pins p JOIN public.roles r ON r.id = p.role_id
                   WHERE p.role_id = p_role_id AND r.company_id = auth.company_id())
$$;

REVOKE ALL ON FUNCTION public.role_has_pin(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.role_has_pin(text) TO authenticated, service_role;
