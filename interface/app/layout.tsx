import type { Metadata, Viewport } from 'next';
import type { ReactNode } from 'react';
import { earlyReadsScript } from '@/storage/earlyReadsScript';
import { FONT_VARIABLE_CLASSES } from '@/style/fonts';
import { Backdrop } from '@/style/Backdrop';
import { RestingMotion } from '@/style/RestingMotion';
import '@/style/globals.css';

export const metadata: Metadata = {
  title: 'Quillary',
  description: 'Quillary is the trading journal built for prop-firm traders. Know your rules. Keep your account.',
};

export const viewport: Viewport = {
  width: 'device-width',
  initialScale: 1,
};

export default function RootLayout({ children }: { children: ReactNode }) {
  return (
    <html lang="en" className={`dark ${FONT_VARIABLE_CLASSES}`}>
      <head>
        {/* Asks for the journal's files while the page's code is still loading. */}
        <script dangerouslySetInnerHTML={{ __html: earlyReadsScript() }} />
      </head>
      <body className="font-body-default text-body-default text-on-surface antialiased">
        <Backdrop />
        <div className="cp-scanlines" aria-hidden="true" />
        <RestingMotion />
        {children}
      </body>
    </html>
  );
}
