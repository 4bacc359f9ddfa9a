-- The unit a product is counted in ("шт", "кг", …), chosen on the device and kept with the product.
ALTER TABLE public.products ADD COLUMN IF NOT EXISTS unit text;
