-- An employee without a role has full access, so his login alone must not open it. No role means no role
-- PIN; the staff form offers such an employee as "Владелец (полный доступ)", so the secret that guards
-- full access already guards his sign-in: his login with the company owner's password. A company without
-- an owner password lets no such employee in.

CREATE OR REPLACE FUNCTION public.sign_in_employee(p_login text, p_pin text) RETURNS jsonb
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_scope text := 'employee:' || coalesce(p_login, '');
    v_address text := velkaro_private.client_address();
    v_employee public.employees;
    v_found int;
    v_hash text;
    v_ok boolean;
BEGIN
    IF NOT velkaro_private.address_sign_in_allowed(v_address) OR NOT velkaro_private.sign_in_allowed(v_scope) THEN
        PERFORM velkaro_private.secret_matches(p_pin, NULL);
        RETURN NULL;
    END IF;
    SELECT count(*) INTO v_found FROM public.employees e
    WHERE e.pin_code = p_login AND e.is_active AND coalesce(p_login, '') <> '';
    IF v_found <> 1 THEN
        PERFORM velkaro_private.secret_matches(p_pin, NULL);
        v_ok := false;
    ELSE
        SELECT * INTO v_employee FROM public.employees e WHERE e.pin_code = p_login AND e.is_active;
        IF v_employee.role_id IS NULL THEN
            SELECT c.password_hash INTO v_hash FROM velkaro_private.owner_credentials c
            WHERE c.company_id = v_employee.company_id;
            -- Without an owner password nothing matches; the work is spent all the same.
            v_ok := velkaro_private.secret_matches(p_pin, v_hash);
            v_ok := v_ok AND coalesce(p_pin, '') <> '';
        ELSIF NOT EXISTS (SELECT 1 FROM public.roles r WHERE r.id = v_employee.role_id) THEN
            PERFORM velkaro_private.secret_matches(p_pin, NULL);
            v_ok := false;
        ELSE
            SELECT p.pin_hash INTO v_hash FROM velkaro_private.role_pins p WHERE p.role_id = v_employee.role_id;
            IF v_hash IS NULL THEN
                PERFORM velkaro_private.secret_matches(p_pin, NULL);
                v_ok := coalesce(p_pin, '') = '';
            ELSE
                v_ok := velkaro_private.secret_matches(p_pin, v_hash);
                IF v_ok AND velkaro_private.needs_rehash(v_hash) THEN
                    UPDATE velkaro_private.role_pins SET pin_hash = velkaro_private.hash_secret(p_pin)
                    WHERE role_id = v_employee.role_id;
                END IF;
            END IF;
        END IF;
    END IF;
    IF NOT v_ok THEN
        PERFORM velkaro_private.record_sign_in_failure(v_scope);
        PERFORM velkaro_private.record_address_failure(v_address);
        RETURN NULL;
    END IF;
    PERFORM velkaro_private.record_sign_in_success(v_scope);
    RETURN velkaro_private.session_json('employee', v_employee.company_id, v_employee.id);
END
$$;
