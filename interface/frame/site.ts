/** The product web site (scheme and host, no trailing slash); the login page builds its links from it. */
export const siteBaseUrl = 'https://quillary.app';
