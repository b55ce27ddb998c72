// Where uploaded images live in the two storage buckets, and how a stored
// reference becomes an address the web view can show.
import type { SupabaseClient } from '@supabase/supabase-js';
import type { ImageFile } from '../adapter';
import { DEFAULT_IMAGE_TYPE, imageExtension } from '../mime';

export const SCREENSHOTS_BUCKET = 'screenshots';
export const LIBRARY_BUCKET = 'library';
/** How long a displayable address stays valid. */
export const SIGNED_URL_SECONDS = 3600;
/** How a library image is referenced inside an entry's Markdown. */
export const LIBRARY_REF_PREFIX = `sb://${LIBRARY_BUCKET}/`;

/** Up to six base-36 characters of a random fraction: its digits after "0.". */
export function randomTail(random: () => number = Math.random): string {
  return random().toString(36).slice(2, 8);
}

function objectName(file: Pick<ImageFile, 'name' | 'type'>, nowMs: number, random: () => number): string {
  return `${nowMs}-${randomTail(random)}.${imageExtension(file)}`;
}

/** "<user id>/<trade id>/<milliseconds>-<random>.<ext>" in the screenshots bucket. */
export function screenshotPath(
  userId: string,
  tradeId: string,
  file: Pick<ImageFile, 'name' | 'type'>,
  nowMs: number = Date.now(),
  random: () => number = Math.random,
): string {
  return `${userId}/${tradeId}/${objectName(file, nowMs, random)}`;
}

/** "<user id>/<milliseconds>-<random>.<ext>" in the library bucket. */
export function libraryPath(
  userId: string,
  file: Pick<ImageFile, 'name' | 'type'>,
  nowMs: number = Date.now(),
  random: () => number = Math.random,
): string {
  return `${userId}/${objectName(file, nowMs, random)}`;
}

/** The bucket and object path of an "sb://<bucket>/<path>" reference; null for any other text. */
export function parseImageRef(ref: string): { bucket: string; path: string } | null {
  const m = /^sb:\/\/([^/]+)\/(.+)$/.exec(ref);
  return m ? { bucket: m[1], path: m[2] } : null;
}

/** The content type an upload sends. */
export function uploadContentType(file: Pick<ImageFile, 'type'>): string {
  return file.type || DEFAULT_IMAGE_TYPE;
}

/** A signed address valid for an hour, or null when the storage service gives none. */
export async function signedUrl(client: SupabaseClient, bucket: string, path: string): Promise<string | null> {
  try {
    const { data, error } = await client.storage.from(bucket).createSignedUrl(path, SIGNED_URL_SECONDS);
    return error ? null : (data?.signedUrl ?? null);
  } catch {
    return null;
  }
}

/** Signed addresses of many objects of one bucket in one request; a missing one is null. */
export async function signedUrls(
  client: SupabaseClient,
  bucket: string,
  paths: string[],
): Promise<Map<string, string | null>> {
  const out = new Map<string, string | null>(paths.map((p) => [p, null]));
  if (!paths.length) return out;
  try {
    const { data, error } = await client.storage.from(bucket).createSignedUrls(paths, SIGNED_URL_SECONDS);
    if (!error && data)
      for (const item of data) if (item.path && !item.error) out.set(item.path, item.signedUrl ?? null);
  } catch {
    // No addresses: the images are then not shown.
  }
  return out;
}
