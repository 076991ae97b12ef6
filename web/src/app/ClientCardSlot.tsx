// Where the client card goes once a client is selected; the card itself (header band,
// packages, session history, chart preview, session form) is built with the clients and sessions views,
// each fetching its own part and fetching it again when the data it shows changes.
import type { ReactNode } from 'react';
import { ChartPreview } from '../chart/ChartPreview';
import { useI18n } from '../i18n/I18nContext';
import { PackagesBlock } from '../packages/PackagesBlock';
import { SessionForm } from '../sessions/SessionForm';
import { SessionHistory } from '../sessions/SessionHistory';
import { ArrowLeftIcon } from '../ui/icons';
import type { ClientRow } from '../data/types';

interface ClientCardSlotProps {
  client: ClientRow;
  header: ReactNode; // the clients view's header band with the card's actions
  removing?: boolean; // the client is being deleted: only the header stays until the card closes
  onReturn: () => void;
}

export function ClientCardSlot({ client, header, removing = false, onReturn }: ClientCardSlotProps) {
  const { t } = useI18n();
  return (
    <div className="client-card">
      {header}
      {!removing && (
        <div className="client-card-columns">
          <section className="client-card-left">
            <PackagesBlock clientId={client.id} clientName={client.name} />
            <SessionHistory clientId={client.id} />
            <ChartPreview clientId={client.id} />
          </section>
          <aside className="client-card-right">
            <SessionForm clientId={client.id} />
            <button type="button" className="button-secondary" onClick={onReturn}>
              <ArrowLeftIcon /> {t('returnToDashboard')}
            </button>
          </aside>
        </div>
      )}
    </div>
  );
}
