// The sidebar's client list and its empty state. Each entry opens the client card on
// click, Enter or Space; the selected client's entry is highlighted.
import { useI18n } from '../i18n/I18nContext';
import { UsersIcon } from '../ui/icons';
import { ClientListEntry } from '../clients/ClientListEntry';
import type { ClientRow } from './types';

interface ClientListProps {
  clients: ClientRow[]; // the entries the filters leave
  noClientsAtAll: boolean;
  searchText: string;
  selectedClientId: string | null;
  onSelect: (client: ClientRow) => void;
  onLoadDemoData: () => void;
}

export function ClientList({ clients, noClientsAtAll, searchText, selectedClientId, onSelect, onLoadDemoData }: ClientListProps) {
  const { t } = useI18n();
  if (clients.length === 0) {
    return (
      <div className="client-list client-list-empty">
        <UsersIcon size={28} />
        <p>{t('noClientFound')}</p>
        {/* Demo data is offered only to an empty practice, not to an empty search. */}
        {searchText === '' && noClientsAtAll && (
          <button type="button" className="button-secondary" onClick={onLoadDemoData}>{t('loadDemoData')}</button>
        )}
      </div>
    );
  }
  return (
    <ul className="client-list">
      {clients.map((client) => (
        <li key={client.id}>
          <ClientListEntry client={client} selected={client.id === selectedClientId} onSelect={onSelect} />
        </li>
      ))}
    </ul>
  );
}
