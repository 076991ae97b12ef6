// "Referrals & Word of Mouth": who sent clients to the practice and where clients come
// from. The core groups the sources, credits the referrers and writes the thank-you texts.
import { useEffect, useState } from 'react';
import './explorer.css';
import { call } from '../data/api';
import { useI18n } from '../i18n/I18nContext';
import { useSettingsDraft } from '../settings/settingsContext';
import { Modal } from '../ui/Modal';
import { useCopiedFlag } from '../ui/useCopiedFlag';
import { useVersions } from '../data/dataContext';

interface Report {
  withSource: number;
  referrers: { id: string; name: string; badge: string; referred: string; thankYou: string }[];
  sources: { label: string; count: number; percent: number; names: string }[];
}

function ThankButton({ text }: { text: string }) {
  const { t } = useI18n();
  const [copied, copy] = useCopiedFlag();
  return (
    <button type="button" className="button-secondary" onClick={() => copy(text)}>
      {copied ? t('copied') : t('referralThanksBtn')}
    </button>
  );
}

export function ReferralsModal({ onClose }: { onClose: () => void }) {
  const { t, language } = useI18n();
  const settings = useSettingsDraft();
  const { clients } = useVersions();
  const [report, setReport] = useState<Report | null>(null);
  const [failure, setFailure] = useState('');

  useEffect(() => {
    let cancelled = false;
    call<Report>('referralReport', { language: language.code, astrologerName: settings.astrologerName }).then(
      (r) => {
        if (!cancelled) {
          setReport(r);
          setFailure('');
        }
      },
      (error) => {
        if (!cancelled) setFailure(error instanceof Error ? error.message : String(error));
      },
    );
    return () => {
      cancelled = true;
    };
  }, [language.code, settings.astrologerName, clients]);

  return (
    <Modal
      id="referrals"
      title={t('referralsTitle')}
      width={576}
      enlargeable
      closeLabel={t('dismiss')}
      onClose={onClose}>
      {failure && (
        <p className="form-error" role="alert">
          {failure}
        </p>
      )}
      {report && report.withSource === 0 && <p className="empty-state">{t('referralsEmpty')}</p>}
      {report && report.withSource > 0 && (
        <>
          <h3 className="serif">{t('referralsTopReferrers')}</h3>
          {report.referrers.length === 0 && <p className="empty-state">{t('referralsNoReferrers')}</p>}
          {report.referrers.map((r) => (
            <div className="referrer" key={r.id}>
              <strong>{r.name}</strong>
              <span className="explorer-badge">{r.badge}</span>
              <span>{r.referred}</span>
              <ThankButton text={r.thankYou} />
            </div>
          ))}
          <h3 className="serif">{t('referralsSources')}</h3>
          {report.sources.map((s) => (
            <div className="referral-source" key={s.label} title={s.names}>
              <span>{s.label}</span>
              <div className="referral-track">
                <div className="referral-bar" style={{ width: `${s.percent}%` }} />
              </div>
              <span>{s.count}</span>
            </div>
          ))}
        </>
      )}
    </Modal>
  );
}
