// "100% Local & Private": how the data stays on this computer, and an assurance the
// astrologer can copy for clients, signed with their name (or the language's fallback).
import { useI18n } from '../i18n/I18nContext';
import { Modal } from '../ui/Modal';
import { CopyIcon, LockIcon } from '../ui/icons';
import { useCopiedFlag } from '../ui/useCopiedFlag';

export function PrivacyModal({ astrologerName, onClose }: { astrologerName: string; onClose: () => void }) {
  const { t, language } = useI18n();
  const [copied, copy] = useCopiedFlag();
  const assurance = t('privacyClientAssurance', { astrologer: astrologerName.trim() || language.signatureFallback });

  return (
    <Modal
      id="privacy"
      width={512}
      enlargeable
      closeLabel={t('dismiss')}
      onClose={onClose}
      title={
        <>
          <LockIcon /> {t('privacyTitle')}
        </>
      }>
      <p>{t('privacyIntro')}</p>
      <ul className="privacy-points">
        {(['privacyPoint1', 'privacyPoint2', 'privacyPoint3'] as const).map((key) => (
          <li key={key}>
            <LockIcon size={14} /> <span>{t(key)}</span>
          </li>
        ))}
      </ul>
      <blockquote className="privacy-assurance">{assurance}</blockquote>
      <button
        type="button"
        className="button-primary"
        onClick={() => copy(assurance).catch((error) => console.error('Copy failed:', error))}>
        <CopyIcon /> {copied ? t('privacyCopied') : t('privacyCopyBtn')}
      </button>
    </Modal>
  );
}
