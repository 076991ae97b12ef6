// Keeps the keyboard focus inside the top modal. A control that leaves the page or turns
// disabled while focused (a picked name, a busy submit button) drops the focus to the page
// body, where Escape and Tab no longer reach the modal; the modal then takes it back.
import { useEffect, type RefObject } from 'react';

// The open modal that lies above the others: the backdrop with the highest layer.
function topBackdrop(): Element | null {
  let top: Element | null = null;
  let topLayer = -Infinity;
  document.querySelectorAll<HTMLElement>('.modal-backdrop').forEach((backdrop) => {
    const layer = Number(backdrop.style.zIndex) || 0;
    if (layer >= topLayer) {
      top = backdrop;
      topLayer = layer;
    }
  });
  return top;
}

export function useFocusKept(panelRef: RefObject<HTMLElement | null>) {
  useEffect(() => {
    const panel = panelRef.current;
    const backdrop = panel?.parentElement;
    if (!panel || !backdrop) return;
    const reclaim = () => {
      const active = document.activeElement;
      const lost = active === null || active === document.body || active === document.documentElement;
      if (lost && topBackdrop() === backdrop) panel.focus({ preventScroll: true });
    };
    // The focus leaves without a new owner when its control goes away or is disabled; that
    // shows only after the change, so look once the page has applied it.
    let pending = 0;
    const later = () => {
      cancelAnimationFrame(pending);
      pending = requestAnimationFrame(reclaim);
    };
    const watcher = new MutationObserver(later);
    watcher.observe(panel, { childList: true, subtree: true, attributes: true, attributeFilter: ['disabled'] });
    panel.addEventListener('focusout', later);
    return () => {
      cancelAnimationFrame(pending);
      watcher.disconnect();
      panel.removeEventListener('focusout', later);
    };
  }, [panelRef]);
}
