// The client card's header: name, status, birth data and contact lines, tag buttons that
// filter the sidebar, and the card's actions. It shows the row it is given; after a write
// that touched clients the workspace gives it the core's fresh row.
import { ChartsMenu } from '../chart/ChartsMenu';
import { useI18n } from '../i18n/I18nContext';
import { useOutreach } from '../outreach/OutreachProvider';
import { formatCalendarDate } from '../i18n/dates';
import { CheckIcon, CopyIcon } from '../ui/icons';
import { useCopiedFlag } from '../ui/useCopiedFlag';
import { useWrite } from '../data/dataContext';
import type { ClientRow } from '../data/types';
import { MailIcon, TrashIcon } from '../ui/clientIcons';
import { useBirthTimeReading } from './birthTimeReading';
import { parseStoredTags } from './tagText';
import './clients.css';

interface ClientCardHeaderProps {
  client: ClientRow;
  onEdit: (client: ClientRow) => void;
  // Around the delete: the client's id before the write (so the card's views leave the
  // page and stop asking about the client), null again when the delete failed.
  onDeleting: (id: string | null) => void;
  onDeleted: () => void; // back to the dashboard
  onTagFilter: (tag: string) => void;
  onReengage?: (client: ClientRow) => void;
  onJourney?: (client: ClientRow) => void;
}

const BIRTH_DATE_FORMAT: Intl.DateTimeFormatOptions = { day: 'numeric', month: 'long', year: 'numeric' };

export function ClientCardHeader({
  client,
  onEdit,
  onDeleting,
  onDeleted,
  onTagFilter,
  onReengage,
  onJourney,
}: ClientCardHeaderProps) {
  const { t, language } = useI18n();
  const write = useWrite();
  const { openComposer } = useOutreach();
  const [copied, copy] = useCopiedFlag();
  const birthDate = formatCalendarDate(client.birth_date, language.localeTag, BIRTH_DATE_FORMAT);
  const tags = parseStoredTags(client.tags);
  const birthTime = typeof client.birth_time === 'string' ? client.birth_time : '';
  const referral = typeof client.referral_source === 'string' ? client.referral_source : '';
  const reading = useBirthTimeReading(
    typeof client.birth_date === 'string' ? client.birth_date.slice(0, 10) : '',
    birthTime,
    typeof client.timezone === 'string' ? client.timezone : '',
    typeof client.birth_utc_offset === 'number' ? client.birth_utc_offset : null,
  );
  // Said beside the time when the clocks skipped or repeated it: which offset the charts use.
  const clockChange = !reading
    ? ''
    : reading.picked
      ? t('birthTimePicked', { offset: reading.used.offset })
      : reading.kind !== 'regular'
        ? t('birthTimeRuleUsed', { offset: reading.used.offset })
        : '';

  const toggleStatus = async () => {
    try {
      await write('toggleClientStatus', { id: client.id });
    } catch (error) {
      console.error('Error changing status:', error instanceof Error ? error.message : 'failed');
    }
  };

  const remove = async () => {
    if (!window.confirm(`${client.name} ${t('confirmDeleteClient')}`)) return;
    onDeleting(client.id);
    try {
      await write('deleteClient', { id: client.id });
      onDeleted();
    } catch (error) {
      onDeleting(null);
      console.error('Error deleting client:', error instanceof Error ? error.message : 'failed');
    }
  };

  return (
    <header className="client-card-header">
      <div className="client-card-title">
        <h2 className="serif">{client.name}</h2>
        <span className={`status-badge ${client.status === 'active' ? 'is-active' : 'is-passive'}`}>
          {client.status === 'active' ? t('activeDanisan') : t('passiveDanisan')}
        </span>
      </div>
      <div className="client-card-facts">
        <span>
          {t('birthDateLabel')} {birthDate}
        </span>
        <span>
          {t('birthTimeLabel')} {birthTime}
          {clockChange && <span className="birth-time-offset"> ({clockChange})</span>}
        </span>
        <span>
          {t('birthPlaceLabel')} {client.birth_place}
        </span>
        {client.email && <span>{client.email}</span>}
        {client.phone && <span>{client.phone}</span>}
        {referral && (
          <span>
            {t('referral')}: {referral}
          </span>
        )}
      </div>
      {tags.length > 0 && (
        <div className="client-card-tags">
          {tags.map((tag) => (
            <button
              key={tag}
              type="button"
              className="tag-chip"
              title={t('filterByTagTitle')}
              onClick={() => onTagFilter(tag)}>
              {tag}
            </button>
          ))}
        </div>
      )}
      <div className="client-card-actions">
        <button
          type="button"
          className="button-secondary"
          onClick={() => void copy(`${client.name} - ${birthDate}, ${birthTime}, ${client.birth_place ?? ''}`)}>
          {copied ? (
            <>
              <CheckIcon /> {t('copied')}
            </>
          ) : (
            <>
              <CopyIcon /> {t('copyData')}
            </>
          )}
        </button>
        <button type="button" className="button-secondary" onClick={() => onEdit(client)}>
          {t('editClient')}
        </button>
        <button
          type="button"
          className="button-secondary"
          disabled={!onJourney}
          title={onJourney ? t('journeyTitle') : t('notYetAvailable')}
          onClick={() => onJourney?.(client)}>
          {t('journeyBtn')}
        </button>
        <ChartsMenu client={client} />
        {client.email && (
          <button
            type="button"
            className="button-secondary"
            onClick={() =>
              onReengage
                ? onReengage(client)
                : openComposer({ id: client.id, name: client.name, email: client.email ?? '' })
            }>
            <MailIcon /> {t('reengageEmail')}
          </button>
        )}
        <button
          type="button"
          className="button-secondary"
          title={t('changeStatusTitle')}
          onClick={() => void toggleStatus()}>
          {t('changeStatus')}
        </button>
        <button
          type="button"
          className="button-secondary delete-client"
          title={t('deleteCardTitle')}
          aria-label={t('deleteCardTitle')}
          onClick={() => void remove()}>
          <TrashIcon />
        </button>
      </div>
    </header>
  );
}
