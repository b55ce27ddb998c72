import { describe, expect, it } from 'vitest';
import { imageExtension } from './mime';

describe('imageExtension', () => {
  it.each([
    ['chart.PNG', 'image/png', 'png'],
    ['archive.tar.GZ', '', 'gz'],
    ['photo', 'image/jpeg', 'jpeg'],
    ['photo.', 'image/webp', 'webp'],
    ['photo.j-p', 'image/gif', 'gif'],
    ['', '', 'png'],
  ])('%j with type %j gives %s', (name, type, ext) => {
    expect(imageExtension({ name, type })).toBe(ext);
  });
});
