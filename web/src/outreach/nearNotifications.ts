// Desktop notifications for transits due within a week. The core decides which are due
// and remembers, for this run, which were raised today; the page only holds the
// permission and shows them. A failure to ask or to show one is ignored.
import { call } from '../data/api';

interface NearNotification {
  tag: string;
  title: string;
  body: string;
}

async function permissionGranted(): Promise<boolean> {
  if (Notification.permission === 'granted') return true;
  if (Notification.permission === 'denied') return false;
  try {
    return (await Notification.requestPermission()) === 'granted';
  } catch {
    return false;
  }
}

export async function notifyNearOpportunities(languageCode: string): Promise<void> {
  if (typeof window === 'undefined' || !('Notification' in window)) return;
  if (!(await permissionGranted())) return;
  try {
    const { notifications } = await call<{ notifications: NearNotification[] }>('nearOpportunityNotifications', {
      language: languageCode,
    });
    for (const n of notifications) {
      try {
        new Notification(n.title, { body: n.body, tag: n.tag, icon: '/logo.png' });
      } catch {
        // a notification that cannot be shown is skipped
      }
    }
  } catch (error) {
    console.error('Notifications failed:', error);
  }
}
