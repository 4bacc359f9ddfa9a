-- A table order sent to the kitchen again replaces the old order: the device deletes the old row (its
-- lines go with it) and writes the new one in the same document. When another device has meanwhile
-- paid or cancelled the old order, it is kept here: the delete leaves a settled sale alone and says
-- nothing, so the re-sent lines still arrive as an order of their own and the paid sale stays counted.
-- No other path of the app deletes a sale.

CREATE FUNCTION velkaro_private.keep_settled_sale() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
BEGIN
    IF OLD.status IS NULL OR OLD.status IN ('pending', 'ready') THEN
        RETURN OLD;
    END IF;
    RETURN NULL;
END
$$;

CREATE TRIGGER keep_settled_sale BEFORE DELETE ON public.sales
    FOR EACH ROW EXECUTE FUNCTION velkaro_private.keep_settled_sale();
