'use client';
import { useEffect } from 'react';
import { watchRestingMotion } from './restingMotion';

/** Mounted once by the page shell: lets the endless decorations rest while nobody is at the window. */
export function RestingMotion() {
  useEffect(() => watchRestingMotion(document, window), []);
  return null;
}
