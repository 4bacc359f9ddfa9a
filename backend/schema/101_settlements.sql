-- A transfer is settled (accepted, partly accepted, rejected or cancelled) once, and a table order is
-- completed or cancelled once, whichever device comes first. A later settlement from another device is
-- refused whole, so its stock moves (which the device sends only after its settlement went through)
-- are never applied. A device pushing its own settlement again after a lost answer sends the same
-- row (the same update time) and is let through: its moves are applied once by their keys anyway.

CREATE FUNCTION velkaro_private.settle_once() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_open text[] := TG_ARGV::text[];
BEGIN
    IF OLD.status IS NULL OR OLD.status = ANY (v_open) THEN
        RETURN NEW;
    END IF;
    IF NEW.status IS NOT DISTINCT FROM OLD.status AND NEW.updated_at IS NOT DISTINCT FROM OLD.updated_at THEN
        RETURN NEW;
    END IF;
    RAISE EXCEPTION 'already settled: %', OLD.status
        USING ERRCODE = '23514', HINT = 'Another device settled it first.';
END
$$;

-- UPDATE OF status fires whenever an update sets the status, even to the value it has.
CREATE TRIGGER settle_once BEFORE UPDATE OF status ON public.transfers
    FOR EACH ROW EXECUTE FUNCTION velkaro_private.settle_once('pending', 'inTransit');
CREATE TRIGGER settle_once BEFORE UPDATE OF status ON public.sales
    FOR EACH ROW EXECUTE FUNCTION velkaro_private.settle_once('pending', 'ready');
