// The client whose card is open. Selecting takes the row the list already holds, so the
// card opens at once; after a write that touched clients the core's fresh row replaces
// it, and a client that no longer exists closes the card.
import { useCallback, useEffect, useRef, useState } from 'react';
import { ApiError, call } from '../data/api';
import type { ClientRow } from '../data/types';

export function useSelectedClient(clientsVersion: number) {
  const [selected, setSelected] = useState<ClientRow | null>(null);
  const selectedId = useRef<string | null>(null);
  const seenVersion = useRef(clientsVersion);

  const select = useCallback((client: ClientRow | null) => {
    selectedId.current = client?.id ?? null;
    setSelected(client);
  }, []);

  useEffect(() => {
    if (clientsVersion === seenVersion.current) return;
    seenVersion.current = clientsVersion;
    const id = selectedId.current;
    if (id === null) return;
    let current = true;
    call<{ client: ClientRow | null }>('clientRecord', { id }).then(
      ({ client }) => {
        // Dropped when a later write asked again or another client was selected meanwhile.
        if (current && selectedId.current === id) select(client ?? null);
      },
      (error) => {
        if (!(error instanceof ApiError && error.code === 'not_found')) {
          console.error('Error loading the client:', error);
        } else if (current && selectedId.current === id) {
          select(null);
        }
      },
    );
    return () => {
      current = false;
    };
  }, [clientsVersion, select]);

  // Closes the card of the given client, unless another one was opened meanwhile.
  const close = useCallback(
    (id: string | null) => {
      if (selectedId.current === id) select(null);
    },
    [select],
  );

  return { selectedClient: selected, select, close };
}
