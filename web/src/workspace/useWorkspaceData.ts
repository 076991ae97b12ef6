// The in-memory copy of the practice data. Lists start empty (the workspace shows at
// once) and are replaced by each `loadWorkspaceData` answer; the core does the queries.
import { useCallback, useRef, useState } from 'react';
import { call } from '../api/api';
import { EMPTY_WORKSPACE, type ClientRow, type WorkspaceData } from './types';

export function useWorkspaceData() {
  const [data, setData] = useState<WorkspaceData>(EMPTY_WORKSPACE);
  const [selectedClient, setSelectedClient] = useState<ClientRow | null>(null);
  const selectedId = useRef<string | null>(null);

  const reload = useCallback(async () => {
    try {
      const args = selectedId.current ? { selectedClientId: selectedId.current } : {};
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
  }, []);

  return { data, selectedClient, reload, selectClient, returnToDashboard };
}
