// The sidebar's client list, asked of the core one window at a time (`sidebarClients`):
// the core filters, orders and places the entries; the page holds only the entries near
// the viewport. It asks again at the top when the search text, status or tag changes,
// where it is when the clients change, and ahead of the scrolling when the viewport
// nears the edge of what was fetched. The newest question wins; until its answer comes
// the last window stays on screen.
import { useCallback, useEffect, useRef, useState } from 'react';
import { call, callEarly, takeEarly } from '../data/api';
import { ENTRY_HEIGHT, TAGGED_ENTRY_HEIGHT } from '../clients/listEntryHeights';
import { listAnswered, setClientsChangedHandler } from '../data/listAnswered';
import { useWriteAnswer } from '../data/writeAnswers';
import type { SidebarAnswer } from '../data/types';

export type StatusFilter = 'all' | 'active' | 'passive';

export interface SidebarFilter {
  searchText: string;
  status: StatusFilter;
  tag: string;
}

// Fetched beyond each edge of the viewport: one viewport, and never less than this (px).
const MIN_OVERSCAN = 480;

// The first window, asked before the list exists (see askFirstWindowEarly): the stretch
// it covers and the language it was asked in.
let earlyQuestion: { top: number; bottom: number; language: string } | null = null;

// Asks for the top of the unfiltered list while the page is being built. The window's
// height is not known yet; the whole window's height covers it.
export function askFirstWindowEarly(language: string): void {
  const viewportHeight = window.innerHeight;
  const overscan = Math.max(viewportHeight, MIN_OVERSCAN);
  earlyQuestion = { top: -overscan, bottom: viewportHeight + overscan, language };
  callEarly('sidebarClients', {
    searchText: '',
    status: 'all',
    tag: '',
    language,
    window: {
      scrollTop: 0,
      viewportHeight,
      entryHeight: ENTRY_HEIGHT,
      taggedEntryHeight: TAGGED_ENTRY_HEIGHT,
      overscan,
    },
  });
}

interface Question {
  filter: SidebarFilter;
  language: string;
}

export function useSidebarList(filter: SidebarFilter, language: string, clientsVersion: number) {
  const listRef = useRef<HTMLDivElement>(null);
  const [answer, setAnswer] = useState<SidebarAnswer | null>(null);
  const latest = useRef(0);
  const question = useRef<Question>({ filter, language });
  // The stretch (px) the newest question covers, and the list's height as last answered.
  const asked = useRef<{ top: number; bottom: number } | null>(null);
  const listHeight = useRef(0);

  // The question for the window at `scrollTop`, and the stretch (px) it covers.
  const questionAt = useCallback((scrollTop: number) => {
    const viewportHeight = listRef.current?.clientHeight ?? 0;
    const overscan = Math.max(viewportHeight, MIN_OVERSCAN);
    const { filter: current, language: lang } = question.current;
    return {
      args: {
        searchText: current.searchText,
        status: current.status,
        tag: current.tag,
        language: lang,
        window: {
          scrollTop,
          viewportHeight,
          entryHeight: ENTRY_HEIGHT,
          taggedEntryHeight: TAGGED_ENTRY_HEIGHT,
          overscan,
        },
      },
      covers: { top: scrollTop - overscan, bottom: scrollTop + viewportHeight + overscan },
    };
  }, []);

  const show = useCallback((fresh: SidebarAnswer) => {
    listHeight.current = fresh.totalHeight;
    setAnswer({ ...fresh, tagVocabulary: fresh.tagVocabulary ?? [], entries: fresh.entries ?? [] });
    listAnswered();
  }, []);

  const ask = useCallback(
    (scrollTop: number) => {
      const request = ++latest.current;
      const { args, covers } = questionAt(scrollTop);
      asked.current = covers;
      const { filter: current, language: lang } = question.current;
      const early = earlyQuestion;
      const fromTheStart = scrollTop === 0 && !current.searchText && current.status === 'all' && !current.tag;
      const earlyAnswer =
        fromTheStart && early?.language === lang ? takeEarly<SidebarAnswer>('sidebarClients') : undefined;
      earlyQuestion = null;
      if (earlyAnswer && early) asked.current = { top: early.top, bottom: early.bottom };
      (earlyAnswer ?? call<SidebarAnswer>('sidebarClients', args)).then(
        (fresh) => {
          if (request !== latest.current) return; // a newer question is under way
          show(fresh);
        },
        (error) => {
          console.error('Error listing clients:', error);
          if (request === latest.current) asked.current = null; // the next scroll asks again
        },
      );
    },
    [questionAt, show],
  );

  // A write that changed clients answers the window where the list is.
  const coveredByWrite = useRef<{ top: number; bottom: number } | null>(null);
  const takenFromWrite = useWriteAnswer<SidebarAnswer>(
    'sidebarClients',
    () => {
      const { args, covers } = questionAt(listRef.current?.scrollTop ?? 0);
      coveredByWrite.current = covers;
      return args;
    },
    (fresh) => {
      ++latest.current; // an older question's answer is dropped
      asked.current = coveredByWrite.current;
      show(fresh);
    },
  );

  // Asks for the viewport's window unless the newest question covers it with half its
  // margin to spare.
  const askIfUncovered = useCallback(() => {
    const element = listRef.current;
    if (!element) return;
    const { scrollTop, clientHeight } = element;
    const margin = Math.max(clientHeight, MIN_OVERSCAN) / 2;
    const needed = {
      top: Math.max(0, scrollTop - margin),
      bottom: Math.min(scrollTop + clientHeight + margin, listHeight.current),
    };
    const covered = asked.current;
    if (covered && covered.top <= needed.top && covered.bottom >= needed.bottom) return;
    ask(scrollTop);
  }, [ask]);

  // A new filter lists from the top.
  useEffect(() => {
    question.current = { filter: { searchText: filter.searchText, status: filter.status, tag: filter.tag }, language };
    ask(0);
    if (listRef.current) listRef.current.scrollTop = 0;
  }, [filter.searchText, filter.status, filter.tag, language, ask]);

  // Changed clients: the same place in the list, answered with the write when it was one
  // of this page's; else asked again as soon as the write's answer comes (see
  // clientsChanged), or once the counter moves on.
  const seenVersion = useRef(clientsVersion);
  const askedByWrite = useRef(false);
  useEffect(() => {
    setClientsChangedHandler(() => {
      askedByWrite.current = true;
      ask(listRef.current?.scrollTop ?? 0);
    });
    return () => setClientsChangedHandler(null);
  }, [ask]);
  useEffect(() => {
    if (clientsVersion === seenVersion.current) return;
    seenVersion.current = clientsVersion;
    if (takenFromWrite()) return;
    if (askedByWrite.current) {
      askedByWrite.current = false;
      return;
    }
    ask(listRef.current?.scrollTop ?? 0);
  }, [clientsVersion, ask, takenFromWrite]);

  useEffect(() => {
    const element = listRef.current;
    if (!element) return;
    element.addEventListener('scroll', askIfUncovered, { passive: true });
    const resized = new ResizeObserver(askIfUncovered);
    resized.observe(element);
    return () => {
      element.removeEventListener('scroll', askIfUncovered);
      resized.disconnect();
    };
  }, [askIfUncovered]);

  // The viewport may have moved on while the answer was under way.
  useEffect(askIfUncovered, [answer, askIfUncovered]);

  return { listRef, answer };
}
