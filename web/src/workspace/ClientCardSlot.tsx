// Where the client card goes once a client is selected; the card itself (header band,
// packages, session history, session form) is built with the clients and sessions views.
import { useI18n } from '../i18n/I18nContext';
import { ArrowLeftIcon } from '../ui/icons';
import type { ClientRow } from './types';

export function ClientCardSlot({ client, onReturn }: { client: ClientRow; onReturn: () => void }) {
  const { t } = useI18n();
  return (
    <div className="client-card">
      <header className="client-card-header">
        <h2 className="serif">{client.name}</h2>
        <span className={`status-badge ${client.status === 'active' ? 'is-active' : 'is-passive'}`}>
          {client.status === 'active' ? t('activeDanisan') : t('passiveDanisan')}
        </span>
      </header>
      <div className="client-card-columns">
        <section className="client-card-left" />
        <aside className="client-card-right">
          <button type="button" className="button-secondary" onClick={onReturn}>
            <ArrowLeftIcon /> {t('returnToDashboard')}
          </button>
        </aside>
      </div>
    </div>
  );
}
