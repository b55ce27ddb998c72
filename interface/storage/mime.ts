// The one table of file types the interface decides on: the images the
// journal's back-ends store and show, and the documents it exports and reads.
import type { ImageFile } from './adapter';

const IMAGE_TYPES: Readonly<Record<string, string>> = Object.freeze({
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  webp: 'image/webp',
  bmp: 'image/bmp',
  svg: 'image/svg+xml',
});

/** The type of bytes whose kind is not known. */
export const UNKNOWN_TYPE = 'application/octet-stream';
/** The type an image is taken to be when its file names none. */
export const DEFAULT_IMAGE_TYPE = 'image/png';
/** The extension an image is stored under when neither its name nor its type gives one. */
export const DEFAULT_IMAGE_EXTENSION = 'png';
/** Backup files. */
export const JSON_TYPE = 'application/json';
/** Trade exports and imported trade histories. */
export const CSV_TYPE = 'text/csv';

/** MIME type of a stored image, from its path's extension. */
export function imageMimeType(path: string): string {
  const dot = path.lastIndexOf('.');
  return IMAGE_TYPES[dot >= 0 ? path.slice(dot + 1).toLowerCase() : ''] ?? UNKNOWN_TYPE;
}

/** Whether a picked, dropped or pasted file is an image. */
export function isImageType(type: unknown): boolean {
  return typeof type === 'string' && type.startsWith('image/');
}

/** File extension for a stored image: from the name, else the MIME type, else "png"; lower case. */
export function imageExtension(file: Pick<ImageFile, 'name' | 'type'>): string {
  const fromName = /\.([A-Za-z0-9]+)$/.exec(file.name ?? '');
  if (fromName) return fromName[1].toLowerCase();
  const slash = (file.type ?? '').indexOf('/');
  const fromType = slash >= 0 ? file.type.slice(slash + 1) : '';
  return (fromType || DEFAULT_IMAGE_EXTENSION).toLowerCase();
}
