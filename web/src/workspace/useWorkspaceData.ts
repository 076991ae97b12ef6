// The in-memory copy of the practice data. Lists start empty (the workspace shows at
// once) and are replaced by each `loadWorkspaceData` answer; the core does the queries.
import { useCallback, useRef, useState } from 'react';
import { call } from '../api/api';
import { formCurrency } from '../sessions/sessionFormState';
import { EMPTY_WORKSPACE, type ClientRow, type WorkspaceData } from './types';

export function useWorkspaceData() {
  const [data, setData] = useState<WorkspaceData>(EMPTY_WORKSPACE);
  const [selectedClient, setSelectedClient] = useState<ClientRow | null>(null);
  const selectedId = useRef<string | null>(null);
  const loadedCurrency = useRef<string | null>(null);

  const reload = useCallback(async () => {
    try {
      const currency = formCurrency();
      const args = { formCurrency: currency, ...(selectedId.current ? { selectedClientId: selectedId.current } : {}) };
      loadedCurrency.current = currency;
      const fresh = await call<WorkspaceData>('loadWorkspaceData', args);
      setData({ ...EMPTY_WORKSPACE, ...fresh });
      // The card shows the fresh row of the selected client while it still exists.
      if (selectedId.current && fresh.selectedClient) setSelectedClient(fresh.selectedClient);
    } catch (error) {
      console.error('Error loading data:', error);
    }
  }, []);

  const selectClient = useCallback(
    (client: ClientRow) => {
      selectedId.current = client.id;
      setSelectedClient(client);
      void reload();
    },
    [reload],
  );

  const returnToDashboard = useCallback(() => {
    selectedId.current = null;
    setSelectedClient(null);
    setData((current) => ({ ...current, selectedClient: null, selectedSessions: [], selectedPackages: [] }));
    // The revenue text of an empty year names the form's currency, which may have changed.
    if (formCurrency() !== loadedCurrency.current) void reload();
  }, [reload]);

  return { data, selectedClient, reload, selectClient, returnToDashboard };
}
