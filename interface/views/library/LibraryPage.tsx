'use client';
import { useSearchParams } from 'next/navigation';
import { Suspense } from 'react';
import { LibraryView } from './LibraryView';

function LibraryWithQuery() {
  const entry = useSearchParams().get('entry');
  return <LibraryView initialEntry={entry || null} />;
}

/** "/library/?entry=<id>" opens that entry in the editor. */
export function LibraryPage() {
  return (
    <Suspense fallback={null}>
      <LibraryWithQuery />
    </Suspense>
  );
}
