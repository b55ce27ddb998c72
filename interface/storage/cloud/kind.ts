/** The cloud back-end's `kind`, known without loading the cloud's code. */
export const CLOUD_KIND = 'supabase';
