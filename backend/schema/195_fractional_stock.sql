-- An ingredient's stock and what a sale writes off of it are fractions of its unit (9.55 кг, 0.45 кг).
-- numeric keeps them exact: 0.15 taken twenty times from 10 leaves 7, not 7.000000000000002. Whole
-- figures of goods stay as they were; stock moves already add their amounts as numeric.
ALTER TABLE public.products ALTER COLUMN quantity TYPE numeric USING quantity::numeric;
ALTER TABLE public.write_off_items ALTER COLUMN quantity TYPE numeric USING quantity::numeric;

-- A client that queues fractional rows needs this version: an older backend would round them.
CREATE OR REPLACE FUNCTION public.schema_version() RETURNS integer
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT 195
$$;
