'use client';
import { useEffect, useMemo, useState } from 'react';
import Markdown, { defaultUrlTransform, type Components } from 'react-markdown';
import remarkGfm from 'remark-gfm';
import { classNames } from './format';
import { handleExternalClick } from './externalLink';
import { Icon } from './Icon';

/** Turns an "sb://" image reference into a displayable address, or null. */
export type ImageResolver = (ref: string) => Promise<string | null> | string | null;

const IMAGE_STORE = 'sb://';

/** "sb://" names an image in the journal's own store; every other address goes through the library's sanitiser. */
export function markdownUrl(url: string): string {
  return url.startsWith(IMAGE_STORE) ? url : defaultUrlTransform(url);
}

function ImagePlaceholder() {
  return (
    <span className="inline-block px-2 py-1 rounded bg-surface-container-high text-outline font-label-micro text-label-micro">
      image
    </span>
  );
}

const IMAGE_CLASSES = 'max-w-full rounded my-2';

function StoredImage({ src, alt, resolve }: { src: string; alt: string; resolve: ImageResolver }) {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    let current = true;
    setUrl(null);
    Promise.resolve()
      .then(() => resolve(src))
      .then(
        (resolved) => current && setUrl(resolved || null),
        () => current && setUrl(null),
      );
    return () => {
      current = false;
    };
  }, [src, resolve]);
  if (!url) return <ImagePlaceholder />;
  return <img src={url} alt={alt} className={IMAGE_CLASSES} onError={() => setUrl(null)} />;
}

function components(resolve: ImageResolver): Components {
  return {
    h1: ({ children }) => (
      <h1 className="font-headline-lg text-[22px] leading-[28px] font-bold mt-[5px] mb-[10px]">{children}</h1>
    ),
    h2: ({ children }) => (
      <h2 className="font-headline-md text-[17px] leading-[24px] font-semibold mt-5 mb-[5px] flex items-center gap-2">
        <span className="inline-block w-1.5 h-1.5 rounded-full bg-primary shrink-0" aria-hidden="true" />
        <span>{children}</span>
      </h2>
    ),
    h3: ({ children }) => (
      <h3 className="font-headline-sm text-headline-sm font-semibold text-primary mt-[14px] mb-[3px]">{children}</h3>
    ),
    p: ({ children }) => (
      <p className="font-sans text-[14px] leading-[24px] text-on-surface-variant my-[5px]">{children}</p>
    ),
    ul: ({ children, className }) =>
      className?.includes('contains-task-list') ? (
        <ul className="list-none pl-0 text-[14px] space-y-1">{children}</ul>
      ) : (
        <ul className="list-disc marker:text-outline pl-5 text-[14px] space-y-1">{children}</ul>
      ),
    ol: ({ children }) => <ol className="list-decimal marker:text-outline pl-5 text-[14px] space-y-1">{children}</ol>,
    li: ({ children, className }) =>
      className?.includes('task-list-item') ? (
        <li className="flex items-center gap-2 text-on-surface">{children}</li>
      ) : (
        <li>{children}</li>
      ),
    // A task box is a picture of its state: it cannot be clicked.
    input: ({ checked }) => (
      <span
        role="checkbox"
        aria-checked={Boolean(checked)}
        aria-disabled="true"
        className={classNames(
          'inline-flex items-center justify-center w-4 h-4 shrink-0 rounded-sm',
          checked ? 'bg-secondary text-[#00140c]' : 'border border-outline',
        )}
      >
        {checked && <Icon name="check" size={13} />}
      </span>
    ),
    blockquote: ({ children }) => (
      <blockquote className="border-l-2 border-primary bg-surface-container-lowest rounded-r p-[10px] m-[10px] [&_p]:m-0 [&_p]:text-on-surface">
        {children}
      </blockquote>
    ),
    code: ({ children, className }) => (
      <code className={classNames(className, 'font-mono text-[12px] text-primary bg-[#2a2a35] rounded px-1 py-0.5')}>
        {children}
      </code>
    ),
    pre: ({ children }) => (
      <pre className="bg-surface-container-lowest text-secondary rounded p-[10px] overflow-x-auto my-2 [&>code]:bg-transparent [&>code]:p-0 [&>code]:text-secondary">
        {children}
      </pre>
    ),
    table: ({ children }) => (
      <div className="overflow-x-auto my-[10px]">
        <table className="w-full font-label-data text-label-data">{children}</table>
      </div>
    ),
    th: ({ children }) => (
      <th className="px-[5px] py-1 text-left bg-surface-container-lowest text-outline uppercase font-label-micro text-label-micro border-b border-outline-variant/40">
        {children}
      </th>
    ),
    td: ({ children }) => <td className="px-[5px] py-1 border-b border-surface-container">{children}</td>,
    hr: () => <hr className="border-0 border-t border-outline-variant/30 my-[14px]" />,
    strong: ({ children }) => <strong className="text-on-surface font-semibold">{children}</strong>,
    em: ({ children }) => <em className="text-outline">{children}</em>,
    a: ({ children, href }) => (
      <a
        href={href || undefined}
        target="_blank"
        rel="noreferrer"
        className="text-primary underline underline-offset-2"
        onClick={handleExternalClick}
      >
        {children}
      </a>
    ),
    img: ({ src, alt }) => {
      const address = typeof src === 'string' ? src : '';
      if (address.startsWith(IMAGE_STORE)) return <StoredImage src={address} alt={alt ?? ''} resolve={resolve} />;
      if (!address) return <ImagePlaceholder />;
      return <img src={address} alt={alt ?? ''} className={IMAGE_CLASSES} />;
    },
  };
}

export interface MarkdownContentProps {
  source: string;
  resolveImage: ImageResolver;
}

/** GitHub-flavoured Markdown; raw HTML in the source stays text. */
export function MarkdownContent({ source, resolveImage }: MarkdownContentProps) {
  // Stable element components, so stored images keep their resolved address across renders.
  const elements = useMemo(() => components(resolveImage), [resolveImage]);
  return (
    <div className="min-w-0">
      <Markdown remarkPlugins={[remarkGfm]} urlTransform={markdownUrl} components={elements}>
        {source}
      </Markdown>
    </div>
  );
}
