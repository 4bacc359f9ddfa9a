-- The demo company's owner credential, for the local backend only (scripts/run prints the lines
-- starting with "-- login:"). Stored as a salted hash; applying it again resets it.
-- login: owner: company login "demo-company", password "velkaro-demo-owner"

SELECT velkaro_private.set_owner_credential('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001', 'demo-company',
                                            'velkaro-demo-owner');
