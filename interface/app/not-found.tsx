import type { Metadata } from 'next';
import type { CSSProperties } from 'react';

export const metadata: Metadata = { title: '404: This page could not be found.' };

// The usual not-found layout, with its colours held to the dark look: following the
// system's light preference would put black text on the program's dark backdrop.
const page: CSSProperties = {
  fontFamily: 'system-ui,"Segoe UI",Roboto,Helvetica,Arial,sans-serif,"Apple Color Emoji","Segoe UI Emoji"',
  height: '100vh',
  textAlign: 'center',
  display: 'flex',
  flexDirection: 'column',
  alignItems: 'center',
  justifyContent: 'center',
  color: '#fff',
};
const code: CSSProperties = {
  display: 'inline-block',
  margin: '0 20px 0 0',
  padding: '0 23px 0 0',
  fontSize: 24,
  fontWeight: 500,
  verticalAlign: 'top',
  lineHeight: '49px',
  borderRight: '1px solid rgba(255, 255, 255, .3)',
};
const message: CSSProperties = { fontSize: 14, fontWeight: 400, lineHeight: '49px', margin: 0 };

export default function NotFound() {
  return (
    <>
      <div style={page}>
        <div>
          <h1 style={code}>404</h1>
          <div style={{ display: 'inline-block' }}>
            <h2 style={message}>This page could not be found.</h2>
          </div>
        </div>
      </div>
    </>
  );
}
