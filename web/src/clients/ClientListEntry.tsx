// One client in the sidebar list: name, the re-engagement envelope for a passive client
// with an e-mail address, the status badge, birth date, birth place and tag chips.
import { useI18n } from '../i18n/I18nContext';
import { formatCalendarDate } from '../i18n/dates';
import { CalendarIcon, PinIcon } from '../ui/icons';
import type { ClientRow } from '../workspace/types';
import { MailIcon } from './clientIcons';
import { parseStoredTags } from './tagText';
import './clients.css';

interface ClientListEntryProps {
  client: ClientRow;
  selected: boolean;
  onSelect: (client: ClientRow) => void;
  onReengage?: (client: ClientRow) => void;
}

export function ClientListEntry({ client, selected, onSelect, onReengage }: ClientListEntryProps) {
  const { t, language } = useI18n();
  const tags = parseStoredTags(client.tags);
  return (
    <div role="button" tabIndex={0} className={`client-entry${selected ? ' is-selected' : ''}`}
      onClick={() => onSelect(client)}
      onKeyDown={(event) => {
        if (event.target === event.currentTarget && (event.key === 'Enter' || event.key === ' ')) {
          event.preventDefault();
          onSelect(client);
        }
      }}>
      <span className="client-entry-top">
        <span className="client-entry-name">{client.name}</span>
        {client.status === 'passive' && client.email && (
          <button type="button" className="envelope-button" title={t('reengageEmail')} aria-label={t('reengageEmail')}
            onClick={(event) => {
              event.stopPropagation(); // opens the composer without selecting the client
              onReengage?.(client);
            }}>
            <MailIcon />
          </button>
        )}
        <span className={`status-badge ${client.status === 'active' ? 'is-active' : 'is-passive'}`}>
          {client.status === 'active' ? t('active') : t('passive')}
        </span>
      </span>
      <span className="client-entry-details">
        {client.birth_date && (
          <span><CalendarIcon size={12} /> {formatCalendarDate(client.birth_date, language.localeTag, { day: 'numeric', month: 'short', year: 'numeric' })}</span>
        )}
        {client.birth_place && <span className="client-entry-place" title={client.birth_place}><PinIcon size={12} /> {client.birth_place}</span>}
      </span>
      {tags.length > 0 && (
        <span className="client-entry-tags">
          {tags.map((tag) => <span key={tag} className="tag-chip">{tag}</span>)}
        </span>
      )}
    </div>
  );
}
