import { describe, expect, it } from 'vitest';
import { pathBreakParts } from './folderPath';

describe('pathBreakParts', () => {
  it.each([
    ['/home/ana/.local/share/Quillary', ['/', 'home/', 'ana/', '.local/', 'share/', 'Quillary']],
    ['C:\\Users\\Ana\\Documents\\Quillary\\', ['C:\\', 'Users\\', 'Ana\\', 'Documents\\', 'Quillary\\']],
    ['Documents/Quillary', ['Documents/', 'Quillary']],
    ['//server//share', ['//', 'server//', 'share']],
    ['Quillary', ['Quillary']],
    ['', []],
  ])('cuts %s only after separators, losing nothing', (path, parts) => {
    expect(pathBreakParts(path)).toEqual(parts);
    expect(pathBreakParts(path).join('')).toBe(path);
  });
});
