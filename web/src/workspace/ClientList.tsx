// The sidebar's client list and its empty state. Each entry opens the client card on
// click, Enter or Space; the selected client's entry is highlighted.
import { useI18n } from '../i18n/I18nContext';
import { formatCalendarDate } from '../i18n/dates';
import { CalendarIcon, PinIcon, UsersIcon } from '../ui/icons';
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
  const { t, language } = useI18n();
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
          <div role="button" tabIndex={0}
            className={`client-entry${client.id === selectedClientId ? ' is-selected' : ''}`}
            onClick={() => onSelect(client)}
            onKeyDown={(event) => {
              if (event.key === 'Enter' || event.key === ' ') {
                event.preventDefault();
                onSelect(client);
              }
            }}>
            <span className="client-entry-name">{client.name}</span>
            <span className={`status-badge ${client.status === 'active' ? 'is-active' : 'is-passive'}`}>
              {client.status === 'active' ? t('active') : t('passive')}
            </span>
            <span className="client-entry-details">
              {client.birth_date && (
                <span><CalendarIcon size={12} /> {formatCalendarDate(client.birth_date, language.localeTag, { day: 'numeric', month: 'short', year: 'numeric' })}</span>
              )}
              {client.birth_place && <span className="client-entry-place"><PinIcon size={12} /> {client.birth_place}</span>}
            </span>
          </div>
        </li>
      ))}
    </ul>
  );
}
