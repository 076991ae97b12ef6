// Which clients the sidebar lists for the current search text, status and tag, and the
// tag vocabulary of the drop-down. The filtering rules live in the core
// (`sidebarClients`); until it answers, every client is listed and no tag is offered.
import { useEffect, useMemo, useState } from 'react';
import { call } from '../api/api';
import type { ClientRow } from './types';

export type StatusFilter = 'all' | 'active' | 'passive';

export interface SidebarFilter {
  searchText: string;
  status: StatusFilter;
  tag: string;
}

export function useSidebarFilter(clients: ClientRow[], filter: SidebarFilter, language: string) {
  const [result, setResult] = useState<{ ids: string[] | null; tagVocabulary: string[] }>({ ids: null, tagVocabulary: [] });

  useEffect(() => {
    let current = true;
    call<{ ids: string[]; tagVocabulary: string[] }>('sidebarClients', { ...filter, language }).then(
      (answer) => current && setResult({ ids: answer.ids, tagVocabulary: answer.tagVocabulary ?? [] }),
      (error) => console.error('Error filtering clients:', error),
    );
    // A later filter or reload supersedes an answer still on its way.
    return () => { current = false; };
  }, [clients, filter.searchText, filter.status, filter.tag, language]);

  // One lookup table per answer: with thousands of clients a search per id would cost a
  // noticeable pause on every keystroke.
  const listed = useMemo(() => {
    if (result.ids === null) return clients;
    const byId = new Map(clients.map((client) => [client.id, client]));
    return result.ids.map((id) => byId.get(id)).filter((client): client is ClientRow => !!client);
  }, [clients, result.ids]);
  return { listed, tagVocabulary: result.tagVocabulary };
}
