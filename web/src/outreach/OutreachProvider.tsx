// The outreach actions the workspace offers everywhere: open the e-mail composer (from an
// opportunity row, the client card or the birthday panel) and open a client's card by id.
// The composer dialog lives here, so any view can open it.
import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from 'react';
import { call } from '../data/api';
import type { ClientRow } from '../data/types';
import { EmailComposer } from './EmailComposer';
import type { ComposerClient, ComposerRequest, ProfectionRecord, TransitContext } from './outreachTypes';

interface OutreachActions {
  openComposer: (
    client: ComposerClient,
    templateIndex?: number,
    transit?: TransitContext | null,
    profection?: ProfectionRecord | null,
  ) => void;
  openClientCard: (clientId: string) => void;
  astrologerName: string; // as entered in the settings panel: signatures and links
}

const OutreachContext = createContext<OutreachActions | null>(null);

export function useOutreach(): OutreachActions {
  const actions = useContext(OutreachContext);
  if (!actions) throw new Error('useOutreach outside OutreachProvider');
  return actions;
}

interface OutreachProviderProps {
  astrologerName: string;
  onSelectClient: (client: ClientRow) => void;
  children: ReactNode;
}

export function OutreachProvider({ astrologerName, onSelectClient, children }: OutreachProviderProps) {
  const [request, setRequest] = useState<ComposerRequest | null>(null);

  const openComposer = useCallback<OutreachActions['openComposer']>(
    (client, templateIndex = 0, transit = null, profection = null) => {
      setRequest({ client, templateIndex, transit, profection });
    },
    [],
  );

  const openClientCard = useCallback(
    (clientId: string) => {
      call<{ client: ClientRow | null }>('clientRecord', { id: clientId }).then(
        ({ client }) => {
          if (client) onSelectClient(client);
        },
        (error) => console.error('Error opening client card:', error),
      );
    },
    [onSelectClient],
  );

  const actions = useMemo(
    () => ({ openComposer, openClientCard, astrologerName }),
    [openComposer, openClientCard, astrologerName],
  );
  return (
    <OutreachContext.Provider value={actions}>
      {children}
      {/* A new request (another row) starts the composer afresh. */}
      {request && (
        <EmailComposer
          key={JSON.stringify(request)}
          request={request}
          astrologerName={astrologerName}
          onClose={() => setRequest(null)}
        />
      )}
    </OutreachContext.Provider>
  );
}
