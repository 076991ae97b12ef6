// Where the client card goes once a client is selected; the card itself (header band,
// packages, session history, session form) is built with the clients and sessions views.
import type { ReactNode } from 'react';
import { useI18n } from '../i18n/I18nContext';
import { ArrowLeftIcon } from '../ui/icons';
import type { ClientRow } from './types';

export function ClientCardSlot({ header, onReturn }: { client: ClientRow; header: ReactNode; onReturn: () => void }) {
  const { t } = useI18n();
  return (
    <div className="client-card">
      {header}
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
