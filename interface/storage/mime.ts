// The one table of image types the journal's back-ends store and show.
const IMAGE_TYPES: Readonly<Record<string, string>> = Object.freeze({
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  webp: 'image/webp',
  bmp: 'image/bmp',
  svg: 'image/svg+xml',
});

/** MIME type of a stored image, from its path's extension. */
export function imageMimeType(path: string): string {
  const dot = path.lastIndexOf('.');
  return IMAGE_TYPES[dot >= 0 ? path.slice(dot + 1).toLowerCase() : ''] ?? 'application/octet-stream';
}
