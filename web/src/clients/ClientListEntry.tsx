// One client in the sidebar list: name, the re-engagement envelope for a passive client
// with an e-mail address, the status badge, birth date, birth place and tag chips. An
// entry has one of two fixed heights (with or without tags; listEntryHeights.ts), so the
// core can place a window of the list without the page measuring anything.
import { memo, useId } from 'react';
import { useI18n } from '../i18n/I18nContext';
import { useOutreach } from '../outreach/OutreachProvider';
import { formatCalendarDate } from '../i18n/dates';
import { CalendarIcon, PinIcon } from '../ui/icons';
import type { ClientRow } from '../data/types';
import { MailIcon } from '../ui/clientIcons';
import { parseStoredTags } from './tagText';
import './clients.css';

interface ClientListEntryProps {
  client: ClientRow;
  index: number; // position in the whole listed list, for moving between entries
  selected: boolean;
  onSelect: (client: ClientRow) => void;
  onReengage?: (client: ClientRow) => void;
}

const BIRTH_DATE_FORMAT: Intl.DateTimeFormatOptions = { day: 'numeric', month: 'short', year: 'numeric' };

// Typing in the search box renders the list again while the last window stays: entries
// whose row and state are unchanged are skipped.
export const ClientListEntry = memo(function ClientListEntry({
  client,
  index,
  selected,
  onSelect,
  onReengage,
}: ClientListEntryProps) {
  const { t, language } = useI18n();
  const { openComposer } = useOutreach();
  const tags = parseStoredTags(client.tags);
  // Named by the client's name alone (not by the envelope button inside), described by the rest.
  const nameId = useId();
  const detailsId = useId();
  return (
    <li className={tags.length > 0 ? 'has-tags' : undefined}>
      <div
        role="button"
        tabIndex={0}
        data-index={index}
        aria-labelledby={nameId}
        aria-describedby={detailsId}
        className={`client-entry${selected ? ' is-selected' : ''}`}
        onClick={() => onSelect(client)}
        onKeyDown={(event) => {
          if (event.target === event.currentTarget && (event.key === 'Enter' || event.key === ' ')) {
            event.preventDefault();
            onSelect(client);
          }
        }}>
        <span className="client-entry-top">
          <span className="client-entry-name" id={nameId}>
            {client.name}
          </span>
          {client.status === 'passive' && client.email && (
            <button
              type="button"
              className="envelope-button"
              title={t('reengageEmail')}
              aria-label={t('reengageEmail')}
              onClick={(event) => {
                event.stopPropagation(); // opens the composer without selecting the client
                if (onReengage) onReengage(client);
                else openComposer({ id: client.id, name: client.name, email: client.email ?? '' });
              }}>
              <MailIcon />
            </button>
          )}
          <span className={`status-badge ${client.status === 'active' ? 'is-active' : 'is-passive'}`}>
            {client.status === 'active' ? t('active') : t('passive')}
          </span>
        </span>
        <span className="client-entry-details" id={detailsId}>
          {client.birth_date && (
            <span>
              <CalendarIcon size={12} /> {formatCalendarDate(client.birth_date, language.localeTag, BIRTH_DATE_FORMAT)}
            </span>
          )}
          {client.birth_place && (
            <span className="client-entry-place" title={client.birth_place}>
              <PinIcon size={12} /> {client.birth_place}
            </span>
          )}
        </span>
        {tags.length > 0 && (
          <span className="client-entry-tags">
            {tags.map((tag) => (
              <span key={tag} className="tag-chip">
                {tag}
              </span>
            ))}
          </span>
        )}
      </div>
    </li>
  );
});
