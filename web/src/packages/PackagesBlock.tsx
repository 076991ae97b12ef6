// "Session Packages" at the top of the client card: one card per package in purchase
// order with the live figures the core computes (used, remaining, complete, bar), and
// the sell form.
import { useEffect, useState } from 'react';
import './packages.css';
import { call } from '../data/api';
import { useI18n } from '../i18n/I18nContext';
import { formatCalendarDate } from '../i18n/dates';
import { DEFAULT_CURRENCY } from '../shared/currencies';
import { ReceiptButton } from '../revenue/ReceiptButton';
import { PlusIcon, SparkleIcon } from '../ui/icons';
import { useSaveAction } from '../ui/useSaveAction';
import { useVersions, useWrite } from '../data/dataContext';
import { useWriteAnswer } from '../data/writeAnswers';
import { todayLocalDate } from '../shared/calendarDay';
import { PackageIcon, TrashIcon } from '../ui/sessionIcons';
import { SellPackageModal, type SellFields } from './SellPackageModal';

interface PackageCard {
  id: string;
  name: string;
  total_sessions: number;
  price?: number | null;
  priceText?: string;
  currency?: string | null;
  used: number;
  remaining: number;
  complete: boolean;
  progressPercent: number;
}

interface PackagesBlockProps {
  clientId: string;
  clientName: string;
}

const emptySellForm = (currency: string): SellFields => ({
  name: '',
  sessions: '3',
  price: '',
  currency,
  purchased: todayLocalDate(),
});

const WINDOW_DATE_FORMAT: Intl.DateTimeFormatOptions = { day: 'numeric', month: 'long', year: 'numeric' };

export function PackagesBlock({ clientId, clientName }: PackagesBlockProps) {
  const { t, language } = useI18n();
  // The figures follow the sessions drawn, the packages sold and the next ideal window.
  const { sessions: sessionsVersion, packages: packagesVersion, alerts: alertsVersion } = useVersions();
  const write = useWrite();
  const [selling, runSell] = useSaveAction();
  const [cards, setCards] = useState<PackageCard[]>([]);
  const [nextWindow, setNextWindow] = useState<string | null>(null);
  const [sellOpen, setSellOpen] = useState(false);
  const [sellFields, setSellFields] = useState<SellFields>(() => emptySellForm(DEFAULT_CURRENCY));

  const takenFromWrite = useWriteAnswer<{ packages: PackageCard[]; nextIdealWindow: string | null }>(
    'loadClientPackages',
    () => ({ clientId }),
    (r) => {
      setCards(r.packages);
      setNextWindow(r.nextIdealWindow);
    },
  );

  useEffect(() => {
    if (takenFromWrite()) return;
    let cancelled = false;
    call<{ packages: PackageCard[]; nextIdealWindow: string | null }>('loadClientPackages', { clientId })
      .then((r) => {
        if (cancelled) return;
        setCards(r.packages);
        setNextWindow(r.nextIdealWindow);
      })
      .catch((error) => console.error('Error loading packages:', error)); // the previous cards stay
    return () => {
      cancelled = true;
    };
  }, [clientId, sessionsVersion, packagesVersion, alertsVersion, takenFromWrite]);

  // An invalid form (no name, a session count below 1, a price out of range) is refused
  // by the core, in the UI language, with its reason, which the save shows; the form
  // stays open with its values.
  const sell = () =>
    runSell(async () => {
      await write('sellPackage', {
        clientId,
        name: sellFields.name,
        sessions: sellFields.sessions,
        price: sellFields.price,
        currency: sellFields.currency,
        purchased_at: sellFields.purchased,
        language: language.code,
      });
      setSellOpen(false);
      setSellFields(emptySellForm(sellFields.currency));
    });

  const remove = async (id: string) => {
    if (!window.confirm(t('confirmDeletePackage'))) return;
    try {
      await write('deletePackage', { id });
    } catch (error) {
      console.error('Error deleting package:', error);
    }
  };

  return (
    <section className="packages-block">
      <header className="packages-head">
        <h3 className="serif">
          <PackageIcon /> {t('packagesTitle')}
        </h3>
        <button type="button" className="button-secondary" onClick={() => setSellOpen(true)}>
          <PlusIcon /> {t('sellPackageBtn')}
        </button>
      </header>
      {cards.length === 0 ? (
        <p className="packages-none">{t('packagesNone')}</p>
      ) : (
        <ul className="package-cards">
          {cards.map((p) => (
            <li key={p.id} className={`package-card${p.complete ? ' is-complete' : ''}`} data-package-id={p.id}>
              <div className="package-card-top">
                <div>
                  <span className="package-name">{p.name}</span>
                  {p.complete && <span className="package-complete-badge">{t('packageComplete')}</span>}
                  {p.priceText && (
                    <div className="package-price">
                      {p.currency || '$'}
                      {p.priceText}
                    </div>
                  )}
                </div>
                <div className="package-card-actions">
                  {p.priceText && <ReceiptButton kind="package" id={p.id} />}
                  <button
                    type="button"
                    className="icon-button delete-package"
                    title={t('deletePackage')}
                    aria-label={t('deletePackage')}
                    onClick={() => void remove(p.id)}>
                    <TrashIcon size={14} />
                  </button>
                </div>
              </div>
              <div className="package-counts">
                <span className="package-left">
                  {t('packageRemaining', { n: p.remaining, total: p.total_sessions })}
                </span>
                <span className="package-used">
                  {p.used}/{p.total_sessions}
                </span>
              </div>
              <div className="package-bar">
                <div className="package-bar-fill" style={{ width: `${p.progressPercent}%` }} />
              </div>
              {!p.complete && nextWindow && (
                <div className="package-next-window">
                  <SparkleIcon size={12} /> {t('packageNextIdeal')}{' '}
                  {formatCalendarDate(nextWindow, language.localeTag, WINDOW_DATE_FORMAT)}
                </div>
              )}
            </li>
          ))}
        </ul>
      )}
      {sellOpen && (
        <SellPackageModal
          clientName={clientName}
          fields={sellFields}
          onChange={setSellFields}
          saving={selling}
          onSubmit={() => void sell()}
          onClose={() => setSellOpen(false)}
        />
      )}
    </section>
  );
}
