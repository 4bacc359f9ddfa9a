-- A session token whose employee is "owner-<company>" is the owner's session (the access checks, the
-- session check and the session refresh all read it so), and an employee's token carries his row's id.
-- So no employee row may take an id of that form: whoever may edit staff could otherwise rename
-- himself, or add a login, to the owner's id and sign in as the owner. Nobody gives such an id, the
-- service role and direct connections included.
--
-- A trigger rather than a check constraint: a row that already has such an id does not stop this file
-- from applying, and it can still be switched off or edited (only its id may not be set again) until
-- it is deleted.

CREATE FUNCTION velkaro_private.refuse_owner_id() RETURNS trigger
    LANGUAGE plpgsql
AS $$
BEGIN
    RAISE EXCEPTION 'employee ids starting with "owner-" are reserved for the company owner'
        USING ERRCODE = '42501', HINT = 'Give the employee another id.';
END
$$;

CREATE TRIGGER owner_id_reserved BEFORE INSERT ON public.employees
    FOR EACH ROW WHEN (starts_with(NEW.id, 'owner-'))
    EXECUTE FUNCTION velkaro_private.refuse_owner_id();
CREATE TRIGGER owner_id_reserved_update BEFORE UPDATE OF id ON public.employees
    FOR EACH ROW WHEN (starts_with(NEW.id, 'owner-') AND NEW.id IS DISTINCT FROM OLD.id)
    EXECUTE FUNCTION velkaro_private.refuse_owner_id();

-- The program never makes such an id, so a row that has one was made to pass for the owner: it is
-- switched off, which ends its sessions and its sign-in.
UPDATE public.employees SET is_active = false WHERE starts_with(id, 'owner-') AND is_active IS DISTINCT FROM false;
