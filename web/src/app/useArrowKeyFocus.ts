// Up and Down in the sidebar list move focus to the previous or next entry, scrolling
// as needed. An entry outside the fetched window is focused once a window holding it
// comes (the scrolling toward it asks for one).
import { useEffect, useRef, type KeyboardEvent, type RefObject } from 'react';
import type { SidebarAnswer } from '../data/types';

export function useArrowKeyFocus(listRef: RefObject<HTMLDivElement | null>, answer: SidebarAnswer | null) {
  // An entry to focus once the window holding it comes (Up or Down at the window's edge),
  // and the entry focus is on meanwhile.
  const pendingFocus = useRef<{ index: number; from: number } | null>(null);

  const focusEntry = (index: number): boolean => {
    const element = listRef.current?.querySelector<HTMLElement>(`.client-entry[data-index="${index}"]`);
    if (!element) return false;
    element.focus({ preventScroll: true });
    element.scrollIntoView({ block: 'nearest' }); // the scrolling asks for the next window
    return true;
  };

  // Keys pressed faster than windows come: focus goes as far toward the wanted entry as
  // the new window reaches, and on from there with the window its scrolling asks for.
  useEffect(() => {
    const pending = pendingFocus.current;
    pendingFocus.current = null;
    // Not once focus has left the list (say, for the search box).
    if (!pending || !answer || answer.entries.length === 0 || !listRef.current?.contains(document.activeElement))
      return;
    const last = answer.firstIndex + answer.entries.length - 1;
    const reachable = Math.min(Math.max(pending.index, answer.firstIndex), last);
    const progress = (reachable - pending.from) * (pending.index - pending.from);
    if (progress < 0) return; // the list was scrolled the other way meanwhile
    if (progress > 0) focusEntry(reachable);
    if (reachable !== pending.index)
      pendingFocus.current = { index: pending.index, from: progress > 0 ? reachable : pending.from };
  }, [answer]);

  const moveFocus = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    const entry = event.target as HTMLElement;
    if (!answer || !entry.classList.contains('client-entry')) return;
    event.preventDefault();
    // Presses made while waiting for a window go on from the entry waited for.
    const index = Number(entry.dataset.index);
    const pending = pendingFocus.current;
    const next = (pending?.from === index ? pending.index : index) + (event.key === 'ArrowDown' ? 1 : -1);
    if (next < 0 || next >= answer.total) return;
    pendingFocus.current = focusEntry(next) ? null : { index: next, from: index };
  };

  return moveFocus;
}
