'use client';
import { useImageResolver } from '@/storage/journalReads';
import { MarkdownContent } from '../kit/MarkdownContent';

/** A Markdown body whose stored ("sb://") images are resolved by the journal's back-end. */
export function MarkdownView({ source }: { source: string }) {
  const resolveImage = useImageResolver();
  return <MarkdownContent source={source} resolveImage={resolveImage} />;
}
