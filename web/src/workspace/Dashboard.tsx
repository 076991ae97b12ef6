// The dashboard: heading, the three stat cards (figures from the core's workspace
// summary), the referrals and sign-forecast buttons, the panels' slots, the privacy card.
import { useI18n } from '../i18n/I18nContext';
import type { StringKey } from '../i18n/strings';
import { ShieldIcon } from '../ui/icons';
import type { StatsRecord } from './types';

function StatCard({ label, figure, line }: { label: StringKey; figure: string | number; line: StringKey }) {
  const { t } = useI18n();
  return (
    <button type="button" className="stat-card" disabled title={t('notYetAvailable')}>
      <span className="stat-label">{t(label)}</span>
      <span className="stat-figure serif">{figure}</span>
      <span className="stat-line">{t(line)} →</span>
    </button>
  );
}

export function Dashboard({ stats }: { stats: StatsRecord }) {
  const { t } = useI18n();
  return (
    <div className="dashboard">
      <h2 className="serif dashboard-heading">{t('title')}</h2>
      <p className="dashboard-line">{t('subtitle')}</p>
      <div className="stat-cards">
        <StatCard label="registeredClients" figure={stats.totalClients} line="totalPortfolio" />
        <StatCard label="sessionsDone" figure={stats.totalSessions} line="totalSessionsJournal" />
        <StatCard label="annualRevenue" figure={stats.annualRevenue} line="revenueFromSessions" />
      </div>
      <div className="dashboard-links">
        <button type="button" className="button-secondary" disabled title={t('notYetAvailable')}>{t('referralsBtn')} →</button>
        <button type="button" className="button-secondary" disabled title={t('notYetAvailable')}>{t('signForecastBtn')} →</button>
      </div>
      {/* Upcoming appointments, upcoming birthdays and the outreach opportunities go here. */}
      <div className="dashboard-panels" />
      <section className="privacy-card">
        <h3 className="serif"><ShieldIcon /> {t('privacyAssurance')}</h3>
        <p>{t('privacyText')}</p>
      </section>
    </div>
  );
}
