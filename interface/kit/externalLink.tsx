'use client';
import type { MouseEvent, ReactNode } from 'react';

/** Only web addresses leave the program; the host hands them to the system browser. */
export function isWebAddress(href: string | null | undefined): href is string {
  if (!href) return false;
  try {
    const { protocol } = new URL(href);
    return protocol === 'http:' || protocol === 'https:';
  } catch {
    return false;
  }
}

/**
 * Opens a web address in a new window, which the desktop host turns into the system
 * browser; any other address is refused, so no link can navigate or script the program.
 */
export function openExternal(href: string | null | undefined): boolean {
  if (!isWebAddress(href)) return false;
  window.open(href, '_blank', 'noopener,noreferrer');
  return true;
}

/** Click handler for `target="_blank"` anchors: the opening goes through `openExternal`. */
export function handleExternalClick(event: MouseEvent<HTMLAnchorElement>): void {
  event.preventDefault();
  openExternal(event.currentTarget.getAttribute('href'));
}

export interface ExternalLinkProps {
  href: string;
  children?: ReactNode;
  className?: string;
  title?: string;
}

/** A link to an outside resource (firm sites, library resources). */
export function ExternalLink({ href, children, className, title }: ExternalLinkProps) {
  return (
    <a
      href={isWebAddress(href) ? href : undefined}
      target="_blank"
      rel="noreferrer"
      className={className}
      title={title}
      onClick={handleExternalClick}
    >
      {children}
    </a>
  );
}
