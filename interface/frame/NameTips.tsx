'use client';
// Shows the name of an icon-only button while it is hovered or has keyboard focus. One listener
// for the whole window serves every such control, so screens need no markup of their own. The
// control's native tooltip is held back while this tip shows, and a press hides the tip at once
// (a file chooser or a dialog opened by the press never has a tip left over it).
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { placeTip, tipNameOf, tipTargetOf } from './nameTips';

interface Shown {
  control: HTMLElement;
  name: string;
}

export function NameTips() {
  const [shown, setShown] = useState<Shown | null>(null);
  const tip = useRef<HTMLDivElement>(null);

  useEffect(() => {
    let current: HTMLElement | null = null;
    let heldTitle: string | null = null;

    const release = () => {
      if (current && heldTitle !== null && !current.hasAttribute('title')) current.setAttribute('title', heldTitle);
      current = null;
      heldTitle = null;
      setShown(null);
    };
    const show = (control: HTMLElement) => {
      if (control === current) return;
      release();
      const name = tipNameOf(control);
      if (name === null) return;
      current = control;
      heldTitle = control.getAttribute('title');
      if (heldTitle !== null) control.removeAttribute('title');
      setShown({ control, name });
    };

    const onOver = (event: PointerEvent) => {
      const control = tipTargetOf(event.target);
      if (control) show(control);
      else if (current && !(event.target instanceof Node && current.contains(event.target))) release();
    };
    const onFocus = (event: FocusEvent) => {
      const control = tipTargetOf(event.target);
      if (control && control.matches(':focus-visible')) show(control);
      else release();
    };
    const onBlur = (event: FocusEvent) => {
      if (event.target === current) release();
    };
    const onLeave = (event: PointerEvent) => {
      if (!event.relatedTarget) release();
    };

    const listeners: Array<[string, (event: never) => void, boolean]> = [
      ['pointerover', onOver, true],
      ['pointerout', onLeave, true],
      ['focusin', onFocus, true],
      ['focusout', onBlur, true],
      ['pointerdown', release, true],
      ['keydown', release, true],
      ['scroll', release, true],
      ['blur', release, false],
    ];
    for (const [type, listener, capture] of listeners)
      window.addEventListener(type, listener as EventListener, capture);
    return () => {
      release();
      for (const [type, listener, capture] of listeners)
        window.removeEventListener(type, listener as EventListener, capture);
    };
  }, []);

  useLayoutEffect(() => {
    const box = tip.current;
    if (!shown || !box) return;
    const place = placeTip(
      shown.control.getBoundingClientRect(),
      { width: box.offsetWidth, height: box.offsetHeight },
      { width: window.innerWidth, height: window.innerHeight },
    );
    box.style.left = `${place.left}px`;
    box.style.top = `${place.top}px`;
    box.style.visibility = 'visible';
  }, [shown]);

  if (!shown) return null;
  return (
    <div
      ref={tip}
      aria-hidden="true"
      data-name-tip
      style={{ visibility: 'hidden' }}
      className="fixed z-[90] pointer-events-none whitespace-nowrap px-2 py-1 font-label-micro text-label-micro text-on-surface bg-[#0b0b10] shadow-[inset_0_0_0_1px_rgba(252,238,10,0.35),0_6px_18px_rgba(0,0,0,0.6)]"
    >
      {shown.name}
    </div>
  );
}
