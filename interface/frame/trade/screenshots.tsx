'use client';
// Chart screenshots: the picker of the trade forms (files kept by the caller until the trade
// is saved) and one trade's gallery with upload, removal and zoom.
import { useCallback, useEffect, useRef, useState, type DragEvent } from 'react';
import { createPortal } from 'react-dom';
import type { ScreenshotWithUrl } from '../../storage/backend';
import { useScreenshots } from '../../storage/journalReads';
import { isImageType } from '../../storage/mime';
import { useConfirm } from '../confirm';
import { useFocusTrap } from '../../kit/focusTrap';
import { classNames } from '../../kit/format';
import { useJournalActions } from '../journalActions';
import { FileInput } from '../../kit/FileInput';
import { Icon } from '../../kit/Icon';
import { Spinner } from '../../kit/Spinner';
import { useDialogPaste } from '../../kit/Modal';
import { useSubmit } from '../useSubmit';
import { useCloseOnEscape } from '../../kit/useCloseOnEscape';

/** Only image files are taken, whichever way they arrive. */
export function imageFiles(list: ArrayLike<File> | null | undefined): File[] {
  return Array.from(list ?? []).filter((file) => isImageType(file.type));
}

/**
 * The images on the clipboard, through the asynchronous clipboard API, each as a file of its
 * own type. Inside the desktop program the web view hands a paste event no clipboard data
 * at all (not even its types), yet lets the page read the clipboard while it handles the
 * user's own paste; a clipboard that cannot be read gives none.
 */
export async function clipboardImages(clipboard: Pick<Clipboard, 'read'> | undefined): Promise<File[]> {
  if (!clipboard?.read) return [];
  const items = await clipboard.read().catch(() => [] as ClipboardItem[]);
  const files: File[] = [];
  for (const item of items) {
    const type = item.types.find((t) => isImageType(t));
    if (!type) continue;
    const blob = await item.getType(type).catch(() => null);
    if (blob) files.push(new File([blob], `image.${type.slice('image/'.length)}`, { type }));
  }
  return files;
}

export const STAGE_CHIPS = {
  open: { text: 'ENTRY', classes: 'bg-primary/15 text-primary' },
  close: { text: 'EXIT', classes: 'bg-secondary/15 text-secondary' },
  other: { text: 'EXTRA', classes: 'bg-white/5 text-outline' },
} as const;

export interface ScreenshotPickerProps {
  files: File[];
  onChange: (next: File[]) => void;
  label?: string;
  compact?: boolean;
}

export function ScreenshotPicker({
  files,
  onChange,
  label = 'Chart screenshots (optional)',
  compact,
}: ScreenshotPickerProps) {
  const input = useRef<HTMLInputElement>(null);
  const [over, setOver] = useState(false);
  const [urls, setUrls] = useState<string[]>([]);
  const latest = useRef({ files, onChange });
  latest.current = { files, onChange };

  const add = useCallback((incoming: ArrayLike<File> | null | undefined) => {
    const images = imageFiles(incoming);
    if (images.length === 0) return;
    latest.current.onChange([...latest.current.files, ...images]);
  }, []);

  useEffect(() => {
    const made = files.map((file) => (typeof URL.createObjectURL === 'function' ? URL.createObjectURL(file) : ''));
    // No files, no previews: keeping the empty list spares the picker a second render (and the
    // dialog a second frame) right after it opens.
    setUrls((shown) => (made.length === 0 && shown.length === 0 ? shown : made));
    return () => made.forEach((url) => url && URL.revokeObjectURL(url));
  }, [files]);

  // Only the top-most dialog takes a pasted image; a paste without images stays with the text field.
  useDialogPaste((event) => {
    const images = imageFiles(event.clipboardData?.files);
    if (images.length > 0) {
      event.preventDefault();
      add(images);
    } else if (event.clipboardData?.types.length === 0) {
      // A paste that carries nothing at all (the desktop program's web view): read the
      // clipboard now, while the paste lets the page do so.
      void clipboardImages(navigator.clipboard).then(add);
    }
  });

  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    setOver(false);
    add(event.dataTransfer?.files);
  };

  return (
    <div>
      <div className="flex items-center justify-between gap-2 mb-1">
        <span className="eyebrow">{label}</span>
        <span className="font-label-micro text-label-micro text-outline">PNG, JPG, Clipboard (Ctrl+V)</span>
      </div>
      <div
        role="button"
        tabIndex={0}
        aria-label={`${label}: drop, paste or click to attach`}
        onClick={() => input.current?.click()}
        onKeyDown={(event) => {
          if (event.key === 'Enter' || event.key === ' ') {
            event.preventDefault();
            input.current?.click();
          }
        }}
        onDragOver={(event) => {
          event.preventDefault();
          setOver(true);
        }}
        onDragLeave={() => setOver(false)}
        onDrop={onDrop}
        className={classNames(
          'flex flex-wrap items-center gap-2 p-2 border border-dashed cursor-pointer cut-sm focus-visible:outline focus-visible:outline-primary',
          over ? 'border-primary bg-primary/10' : 'border-outline-variant bg-black/20 hover:border-primary/60',
        )}
      >
        {files.map((file, i) => (
          <div
            key={i}
            className={classNames('relative overflow-hidden bg-black/40', compact ? 'w-20 h-12' : 'w-36 h-20')}
            title={file.name}
          >
            {urls[i] && <img src={urls[i]} alt={file.name} className="w-full h-full object-cover" />}
            <button
              type="button"
              title="Remove"
              aria-label={`Remove ${file.name}`}
              onClick={(event) => {
                event.stopPropagation();
                onChange(files.filter((_, at) => at !== i));
              }}
              className="absolute top-0 right-0 bg-black/70 text-on-surface hover:text-tertiary-container"
            >
              <Icon name="close" size={14} />
            </button>
          </div>
        ))}
        <span className="inline-flex items-center gap-1 font-label-data text-label-data text-on-surface-variant">
          <Icon name="cloud_upload" size={18} />
          {files.length === 0 ? 'Drop, paste or click to attach' : 'Add more'}
        </span>
        <FileInput ref={input} accept="image/*" multiple hidden data-testid="screenshot-input" onFiles={add} />
      </div>
    </div>
  );
}

export interface TradeScreenshotsProps {
  tradeId: string;
  title?: string;
  canAdd?: boolean;
}

export function TradeScreenshots({ tradeId, title = 'Chart Screenshots', canAdd = true }: TradeScreenshotsProps) {
  const actions = useJournalActions();
  const { ask } = useConfirm();
  const { shots, loading, reload } = useScreenshots([tradeId]);
  const { saving: uploading, run } = useSubmit({ toastFailure: true });
  const [zoomed, setZoomed] = useState<string | null>(null);
  const input = useRef<HTMLInputElement>(null);

  const upload = (chosen: File[]) => {
    if (chosen.length === 0) return;
    void run(async () => {
      await actions.uploadScreenshots(tradeId, chosen, 'other');
      reload();
    });
  };

  const remove = async (shot: ScreenshotWithUrl) => {
    if (!(await ask('Delete this screenshot?'))) return;
    try {
      await actions.deleteScreenshot(shot);
      reload();
    } catch {
      // The gallery stays as it was.
    }
  };

  return (
    <div className="panel p-space-md">
      <div className="flex items-center justify-between gap-2 mb-2">
        <div className="flex items-center gap-1 font-display font-bold uppercase tracking-wider">
          <Icon name="photo_camera" size={18} />
          {title} ({shots.length})
        </div>
        {canAdd && (
          <button type="button" className="btn-ghost" disabled={uploading} onClick={() => input.current?.click()}>
            {uploading ? <Spinner /> : <Icon name="add_a_photo" size={16} />}
            Add Screenshot
          </button>
        )}
        <FileInput ref={input} accept="image/*" multiple hidden onFiles={(files) => upload(imageFiles(files))} />
      </div>
      {loading ? (
        <div className="flex justify-center py-4">
          <Spinner />
        </div>
      ) : shots.length === 0 ? (
        <div className="font-label-data text-label-data text-outline">No screenshots attached.</div>
      ) : (
        <div className="grid grid-cols-2 gap-2">
          {shots.map((shot) => {
            const chip = STAGE_CHIPS[shot.stage] ?? STAGE_CHIPS.other;
            return (
              <div key={shot.id} className="group bg-black/30 cut-sm overflow-hidden">
                {shot.url ? (
                  <button
                    type="button"
                    className="block w-full cursor-zoom-in"
                    onClick={(event) => {
                      // A clicked button need not take focus in WebKit; the zoom gives focus back to it.
                      event.currentTarget.focus();
                      setZoomed(shot.url);
                    }}
                    aria-label="Zoom screenshot"
                  >
                    <img src={shot.url} alt={`${chip.text} screenshot`} className="w-full h-36 object-cover" />
                  </button>
                ) : (
                  <div className="h-36 flex items-center justify-center text-outline">
                    <Icon name="broken_image" size={28} />
                  </div>
                )}
                <div className="flex items-center justify-between px-2 py-1">
                  <span className={classNames('chip px-2 py-px font-label-micro text-label-micro', chip.classes)}>
                    {chip.text}
                  </span>
                  <button
                    type="button"
                    className="font-label-micro text-label-micro text-tertiary-container opacity-0 group-hover:opacity-100 focus:opacity-100"
                    onClick={() => void remove(shot)}
                  >
                    Remove
                  </button>
                </div>
              </div>
            );
          })}
        </div>
      )}
      {zoomed && <ZoomedScreenshot url={zoomed} onClose={() => setZoomed(null)} />}
    </div>
  );
}

/**
 * One screenshot over the whole window, above the dialogs. It holds keyboard focus while
 * shown; a click anywhere or Escape closes it, and focus goes back to the thumbnail.
 */
function ZoomedScreenshot({ url, onClose }: { url: string; onClose: () => void }) {
  const root = useRef<HTMLDivElement>(null);
  useFocusTrap(root);
  useCloseOnEscape(true, onClose);
  if (typeof document === 'undefined') return null;
  return createPortal(
    <div
      ref={root}
      role="dialog"
      aria-modal="true"
      aria-label="Screenshot"
      className="fixed inset-0 z-[90] bg-black/85 flex items-center justify-center cursor-zoom-out outline-none"
      onClick={onClose}
    >
      <img src={url} alt="Screenshot" className="max-w-full max-h-full object-contain" />
    </div>,
    document.body,
  );
}
