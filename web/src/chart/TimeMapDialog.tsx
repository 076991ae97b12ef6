// The transit time-map of one client in its own dialog.
import { useI18n } from '../i18n/I18nContext';
import { Modal } from '../ui/Modal';
import type { ClientRow } from '../data/types';
import { TransitTimeMap } from './TransitTimeMap';

export function TimeMapDialog({ client, onClose }: { client: ClientRow; onClose: () => void }) {
  const { t, language } = useI18n();
  return (
    <Modal
      id="timeMap"
      title={`${client.name} · ${t('timeMapTitle')}`}
      width={896}
      enlargeable
      closeLabel={t('dismiss')}
      onClose={onClose}>
      <TransitTimeMap
        clientId={client.id}
        locale={language.localeTag}
        labels={{ range: t('timeMapYears'), hits: t('timeMapHits'), none: t('timeMapNone') }}
      />
    </Modal>
  );
}
