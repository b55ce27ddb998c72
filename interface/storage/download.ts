// Handing a generated file to the user as a download, and learning where it went.
import { downloadFile } from './backup';
import { isDesktop, listenHost } from './hostBridge';

/** How long the page waits for the desktop program to report a download's end. */
export const DOWNLOAD_WAIT_MS = 60_000;

interface DownloadEnd {
  name: string;
  path?: string;
  error?: string;
}

/**
 * Downloads the text as a browser does and resolves to where it went: inside the
 * desktop program the full path the host wrote (its download folder, under a free
 * name), in a browser "Downloads". A download the host reports as failed, or does
 * not report at all, rejects with the reason.
 */
export function saveDownload(fileName: string, text: string, mime: string): Promise<string> {
  if (!isDesktop()) {
    downloadFile(fileName, text, mime);
    return Promise.resolve('Downloads');
  }
  return new Promise<string>((resolve, reject) => {
    const stops: (() => void)[] = [];
    const stop = () => stops.forEach((s) => s());
    const timer = setTimeout(() => {
      stop();
      reject(new Error(`The download of ${fileName} did not finish`));
    }, DOWNLOAD_WAIT_MS);
    stops.push(() => clearTimeout(timer));
    stops.push(
      listenHost<DownloadEnd>('download-finished', (end) => {
        if (end.name !== fileName) return;
        stop();
        resolve(end.path ?? fileName);
      }),
    );
    stops.push(
      listenHost<DownloadEnd>('download-failed', (end) => {
        if (end.name !== fileName) return;
        stop();
        reject(new Error(`${fileName}: ${end.error ?? 'the download failed'}`));
      }),
    );
    downloadFile(fileName, text, mime);
  });
}
