'use client';
import { useCallback } from 'react';
import { useData } from '@/storage/DataProvider';
import { MarkdownContent } from '../kit/MarkdownContent';

/** A Markdown body whose stored ("sb://") images are resolved by the journal's back-end. */
export function MarkdownView({ source }: { source: string }) {
  const { backend } = useData();
  const resolveImage = useCallback((ref: string) => backend.resolveImage(ref), [backend]);
  return <MarkdownContent source={source} resolveImage={resolveImage} />;
}
