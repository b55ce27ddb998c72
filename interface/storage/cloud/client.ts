// The one shared cloud client. The project address and publishable key are
// build-time settings (empty by default: no project is compiled in); without
// them every use fails at once with a plain text instead of hanging on a request.
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { UserError } from '../errors';

export const CLOUD_NOT_CONFIGURED = 'This build has no cloud project configured.';

export interface CloudSettings {
  /** The project's secure web address. */
  url: string;
  /** The project's publishable client key. */
  key: string;
}

export interface CloudClientOptions {
  /** Keep the sign-in session in browser storage across starts (off for tests in Node). */
  persistSession?: boolean;
}

/** The settings this build was made with; Next inlines these two names at build time. */
export function buildCloudSettings(): CloudSettings {
  return {
    url: (process.env.NEXT_PUBLIC_QUILLARY_CLOUD_URL ?? '').trim(),
    key: (process.env.NEXT_PUBLIC_QUILLARY_CLOUD_KEY ?? '').trim(),
  };
}

let settings: CloudSettings = buildCloudSettings();
let clientOptions: CloudClientOptions = {};
let shared: SupabaseClient | null = null;

/** Points the shared client at another project; tests use it to reach the loopback service. */
export function configureCloud(next: CloudSettings, options: CloudClientOptions = {}): void {
  settings = { url: next.url.trim(), key: next.key.trim() };
  clientOptions = options;
  shared = null;
}

export function isCloudConfigured(): boolean {
  return settings.url !== '' && settings.key !== '';
}

function isWebAddress(text: string): boolean {
  try {
    const { protocol } = new URL(text);
    return protocol === 'https:' || protocol === 'http:';
  } catch {
    return false;
  }
}

/** A new client for the given project; fails with a plain text when the settings are unusable. */
export function createCloudClient(project: CloudSettings, options: CloudClientOptions = {}): SupabaseClient {
  if (!project.url || !project.key) throw new UserError(CLOUD_NOT_CONFIGURED);
  if (!isWebAddress(project.url)) throw new UserError('The cloud project address of this build is not valid.');
  const persist = options.persistSession ?? true;
  return createClient(project.url, project.key, {
    auth: { persistSession: persist, autoRefreshToken: persist, detectSessionInUrl: persist },
  });
}

/** The one cloud client, created on first use and shared by every caller. */
export function getCloudClient(): SupabaseClient {
  if (!shared) shared = createCloudClient(settings, clientOptions);
  return shared;
}
